#pragma once
// CProtRsc: the readers/writer guard of one shared object (a system image). Readers share it, a writer holds
// it alone; a thread may nest read locks, nest write locks and read while it writes, but must not ask for the
// write lock while it holds only a read lock (it would wait for itself). Waiting writers go before new
// readers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/semaphore.h>
#include <vexo/result_codes.h>

namespace VEXO {

class CProtRsc {
public:
    CProtRsc() = default;
    CProtRsc(const CProtRsc&) = delete;
    CProtRsc& operator=(const CProtRsc&) = delete;
    ~CProtRsc() = default;

    // Sets up the semaphores and the reader list and keeps the resource handed out by the lock calls.
    RESULT Init(void* resource);
    // Acquires shared (read) or exclusive (update) access; *resource receives the resource when given.
    RESULT ReadAlloc(void** resource);
    void ReadDealloc();
    RESULT UpdateAlloc(void** resource);
    void UpdateDealloc();

    // Snapshots of the counters, safe to read from any thread.
    int GetNumReading() const { return mReaders.load(); }
    int GetNumWriting() const { return mWriteLocks.load(); }
    int GetNumReadWaiting() const { return mReadersWaiting.load(); }
    int GetNumWriteWaiting() const { return mWritersWaiting.load(); }

    // The thread list: ids of threads holding read access, one slot per access. Entries 0 are free, the
    // last entry is the end marker; a full list doubles (16 entries grow to 32, 64, ...). The lock calls
    // keep it under the guard; called directly, the caller serialises.
    void AddReader(unsigned long threadId);
    void RemoveReader(unsigned long threadId);
    bool FindReader(unsigned long threadId) const;
    std::size_t GetThreadListSize() const { return mThreads.size(); }

private:
    static constexpr std::int64_t kFreeSlot = 0;
    static constexpr std::int64_t kEndMarker = -1;
    static constexpr std::size_t kInitialThreadSlots = 16;

    CSemaphore mGuard;       // held while counters and the list change
    CSemaphore mReaderGate;  // waiting readers sleep here
    CSemaphore mWriterGate;  // waiting writers sleep here
    // Changed only under mGuard; atomic so the getters may read them without it.
    std::atomic<int> mReaders{0};
    std::atomic<int> mWriteLocks{0};
    std::vector<std::int64_t> mThreads;
    std::int64_t mWriter = 0;  // thread holding the write lock, 0 when none
    std::atomic<int> mReadersWaiting{0};
    std::atomic<int> mWritersWaiting{0};
    void* mResource = nullptr;
};

}  // namespace VEXO
