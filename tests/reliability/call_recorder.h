// What the sweeps share about the calls they recorded.
#ifndef STRINGLOADER_CALL_RECORDER_H
#define STRINGLOADER_CALL_RECORDER_H

#include <string>
#include <vector>

// The occurrence of the kth call among the calls of its own name, from 1: what a FailNth takes.
inline unsigned OccurrenceOf(const std::vector<std::string>& calls, size_t k) {
    unsigned n = 0;
    for (size_t i = 0; i <= k; ++i) n += calls[i] == calls[k] ? 1 : 0;
    return n;
}

#endif
