// GoogleTest's thread start signal, on a Windows event (gtest_notification.cpp). GoogleTest
// builds its own on std::mutex and std::condition_variable, which mingw-w64's win32 thread model
// (GCC 12) lacks; the rest of its Windows threading is the system's own. Included before every
// other header of the test build, with GTEST_HAS_NOTIFICATION_ set.
#ifndef STRINGLOADER_GTEST_NOTIFICATION_H
#define STRINGLOADER_GTEST_NOTIFICATION_H

#ifdef __cplusplus

namespace testing {
namespace internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* m_hEvent;
};

}  // namespace internal
}  // namespace testing

#endif

#endif
