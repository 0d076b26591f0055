// Threads for the tests. The Windows build uses mingw-w64's win32 thread model, whose runtime
// (GCC 12) has no std::thread, so there a test thread is the system's own.
#ifndef STRINGLOADER_TEST_THREAD_H
#define STRINGLOADER_TEST_THREAD_H

#ifdef _WIN32

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

// The part of std::thread the tests use: start on construction, join.
class TestThread {
public:
    template <class Function>
    explicit TestThread(Function function) : m_hThread(Start(new std::function<void()>(std::move(function)))) {}
    TestThread(TestThread&& other) noexcept : m_hThread(other.m_hThread) { other.m_hThread = nullptr; }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    ~TestThread() { join(); }

    void join() {
        if (m_hThread == nullptr) return;
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }

private:
    static DWORD WINAPI Run(void* pFunction) {
        std::unique_ptr<std::function<void()>> function(static_cast<std::function<void()>*>(pFunction));
        (*function)();
        return 0;
    }
    static HANDLE Start(std::function<void()>* pFunction) {
        HANDLE hThread = ::CreateThread(nullptr, 0, &Run, pFunction, 0, nullptr);
        if (hThread == nullptr) std::abort();  // a test that cannot start its thread proves nothing
        return hThread;
    }

    HANDLE m_hThread;
};

inline void YieldThread() { ::Sleep(0); }

#else

#include <thread>

typedef std::thread TestThread;

inline void YieldThread() { std::this_thread::yield(); }

#endif

#endif
