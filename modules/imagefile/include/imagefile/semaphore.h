#pragma once
// CSemaphore: a process-private counting semaphore with logged errors.

#include <vexo/result_codes.h>

namespace VEXO {

class CSemaphore {
public:
    CSemaphore() = default;
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;
    ~CSemaphore();

    // Creates the semaphore with the initial count (the maximum is not used); ERR_CANNOT_GET_HANDLE on
    // failure. A second Init replaces the semaphore.
    RESULT Init(int initialCount, int maximumCount);
    // Waits without a bound (the time-out is not used); the wait's result, negative on failure.
    int P(unsigned int timeout = 0);
    // Posts; 0.
    int V();
    bool IsValid() const { return mSemaphore != nullptr; }

private:
    void Destroy();

    void* mSemaphore = nullptr;  // sem_t, kept out of this header
};

}  // namespace VEXO
