#pragma once
// Thread and process functions of the portability layer. Thread suspension and priorities do not exist on
// this platform: those calls do nothing and answer as documented.

#include <cstdint>

// The calling thread's kernel thread id.
std::uint32_t GetCurrentThreadId();
std::uint32_t GetCurrentProcessId();
// The calling thread's last system error number (errno); 2 means no such file.
int GetLastError();
void SetLastError(int code);
// The running executable's path as a terminated wide text; module must be null. Returns the characters
// written without the terminator, or 0 (nothing written) when the path does not fit in size characters
// or cannot be found.
std::uint32_t GetModuleFileName(void* module, wchar_t* path, std::uint32_t size);

// Do nothing; 1.
int FSuspendThread(void* thread);
int FResumeThread(void* thread);
int FCloseProcess(void* process);
// Sends SIGTERM to the process; true on success. Ids 0 and below (process groups, every process) are refused.
bool FTerminateProcess(int processId, unsigned exitCode);
// 0, and 1 without effect.
int GetThreadPriority(void* thread);
int SetThreadPriority(void* thread, int priority);
