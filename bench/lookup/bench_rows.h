// The rows the lookup program prints, "| target | measured | bound | verdict |", and the loader
// rows beside GetAt's: what a loader costs to make and destroy among many, and on many threads.
#ifndef STRINGLOADER_BENCH_ROWS_H
#define STRINGLOADER_BENCH_ROWS_H

#include <string>

namespace bench {

// Nanoseconds a step, the way measured and the way it is held to.
struct SSideBySide {
    double nGetAt;
    double nIdeal;
};

// Elapsed time, in nanoseconds.
double WallNs();

// A row with its bound (the ratio of the two at most nBound); a row not met is counted.
void Row(const std::string& target, const SSideBySide& times, double nBound);
// A row that is only measured.
void Measured(const std::string& target, const SSideBySide& times);
int FailedRows();

// Destroying a loader among few and among many live ones, and loaders made and destroyed on
// many threads at once against one thread.
void RunLoaderRows(int nRounds);

}  // namespace bench

#endif
