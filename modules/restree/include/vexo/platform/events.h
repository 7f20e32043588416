#pragma once
// Win32-style events of the portability layer. Unnamed events live in this process; a named event is kept in
// a process-wide registry by name, so two creators of one name in this process share it. Sharing named events
// between processes is not supported. A handle is an opaque number, never dereferenced: a stale or foreign
// handle is refused, not followed.

#include <cstdint>

namespace VEXO {

inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_TIMEOUT_RESULT = 0x102;
inline constexpr std::uint32_t WAIT_FAILED_RESULT = 0xFFFFFFFF;
inline constexpr std::uint32_t WAIT_INFINITE = 0xFFFFFFFF;
// Last error set by FCreateEvent when a named event existed already.
inline constexpr int ERROR_ALREADY_EXISTS_CODE = 183;

}  // namespace VEXO

// An event handle or null. attributes is ignored. With a name that exists already, the existing event is
// opened (manualReset and initialState are then ignored) and the thread's last error becomes 183; else 0.
void* FCreateEvent(void* attributes, bool manualReset, bool initialState, const wchar_t* name);
// Signals the event: an automatic-reset event wakes one waiter, a manual-reset event all until reset.
bool FSetEvent(void* event);
// Back to non-signalled; 1, or 0 for a handle that is not an open event.
int FResetEvent(void* event);
// Closes the handle; the event goes away with its last handle (and its name with it). 1, or 0 when unknown.
int FCloseEvent(void* event);
// Waits up to milliseconds (VEXO::WAIT_INFINITE: no limit; 0: poll) for the event: VEXO::WAIT_OBJECT_0 when
// signalled (an automatic-reset event consumes the signal), VEXO::WAIT_TIMEOUT_RESULT on time-out,
// VEXO::WAIT_FAILED_RESULT for a null or unknown handle.
std::uint32_t FWaitForSingleObject(void* event, std::uint32_t milliseconds);

// Nothing to prepare for the in-process registry; 0.
int FInitEventEmulation();
// Closes every event handle still open.
void FExitEventEmulation();
