/*
 * Lets threads wait until another signals, through a manual-reset event that stays set once Notify
 * has run.
 */
#include <windows.h>

namespace testing {
namespace internal {

Notification::Notification() : m_hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Notification::~Notification() { ::CloseHandle(m_hEvent); }

void Notification::Notify() { ::SetEvent(m_hEvent); }

void Notification::WaitForNotification() { ::WaitForSingleObject(m_hEvent, INFINITE); }

}  // namespace internal
}  // namespace testing
