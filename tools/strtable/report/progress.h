// How far a long job has come, on standard error: "strtable: export: 4200000 of 10000000 strings".
// Shown only when standard error is a terminal and the process has run for a second (or for
// STRTABLE_PROGRESS_AFTER milliseconds), and cleared when the job ends, so that a pipe, a file
// and a short job get nothing.
#ifndef STRTABLE_PROGRESS_H
#define STRTABLE_PROGRESS_H

#include <cstdint>
#include <string>

namespace strtable {

class Progress {
public:
    explicit Progress(const std::string& job);
    ~Progress();

    // done of total (0: unknown) units so far; cheap enough to call for every string.
    void Step(uint64_t done, uint64_t total, const char* pUnit) {
        if (m_on && ++m_calls % 1024 == 0) Draw(done, total, pUnit);
    }
    // The same for a job that comes here seldom (a piece of its output).
    void Show(uint64_t done, uint64_t total, const char* pUnit) {
        if (m_on) Draw(done, total, pUnit);
    }

private:
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Draw(uint64_t done, uint64_t total, const char* pUnit);

    std::string m_job;
    bool m_on = false;     // standard error is a terminal
    size_t m_width = 0;    // of the line on it, to be cleared; 0 for none
    uint64_t m_calls = 0;
    uint64_t m_next;  // when the line may be drawn again, in ClockMilliseconds

};

}  // namespace strtable

#endif
