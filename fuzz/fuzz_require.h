// The check of a fuzz target's property.
#ifndef STRINGLOADER_FUZZ_REQUIRE_H
#define STRINGLOADER_FUZZ_REQUIRE_H

#include <cstdio>
#include <cstdlib>

// A broken property is a crash: libFuzzer keeps the input.
#define FUZZ_REQUIRE(condition)                                                       \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

#endif
