#include <imagefile/prot_rsc.h>

#include <vexo/platform/threads.h>

#include <algorithm>

namespace VEXO {

namespace {

constexpr int kLockPriority = 3;

// Lock calls ask for a raised priority while they run (a no-op on this platform) and restore it.
class PriorityRaise {
public:
    PriorityRaise() : mOld(GetThreadPriority(nullptr)) { SetThreadPriority(nullptr, kLockPriority); }
    ~PriorityRaise() { SetThreadPriority(nullptr, mOld); }
    PriorityRaise(const PriorityRaise&) = delete;
    PriorityRaise& operator=(const PriorityRaise&) = delete;

private:
    int mOld;
};

// Asked once per thread: the kernel id costs a system call, and a thread keeps its id.
std::int64_t CurrentThread() {
    thread_local const auto id = static_cast<std::int64_t>(GetCurrentThreadId());
    return id;
}

}  // namespace

RESULT CProtRsc::Init(void* resource) {
    RESULT result = mGuard.Init(1, 1);
    if (result == RES_OK) {
        result = mReaderGate.Init(0, 1);
    }
    if (result == RES_OK) {
        result = mWriterGate.Init(0, 1);
    }
    mReaders = 0;
    mWriteLocks = 0;
    mWriter = 0;
    mReadersWaiting = 0;
    mWritersWaiting = 0;
    mThreads.assign(kInitialThreadSlots, kFreeSlot);
    mThreads.back() = kEndMarker;
    mResource = resource;
    return result;
}

RESULT CProtRsc::ReadAlloc(void** resource) {
    if (!mGuard.IsValid()) {
        return ERR_UNINITIALIZED;
    }
    const PriorityRaise priority;
    const std::int64_t self = CurrentThread();
    mGuard.P();
    if (mWriter == self || FindReader(static_cast<unsigned long>(self))) {
        ++mReaders;
        AddReader(static_cast<unsigned long>(self));
    } else {
        while (mWriter != 0 || mWritersWaiting > 0) {
            ++mReadersWaiting;
            mGuard.V();
            mReaderGate.P();
            mGuard.P();
        }
        ++mReaders;
        AddReader(static_cast<unsigned long>(self));
        if (mReadersWaiting > 0) {
            mReaderGate.V();
            --mReadersWaiting;
        }
    }
    if (resource != nullptr) {
        *resource = mResource;
    }
    mGuard.V();
    return RES_OK;
}

void CProtRsc::ReadDealloc() {
    if (!mGuard.IsValid()) {
        return;
    }
    mGuard.P();
    if (mReaders > 0) {
        --mReaders;
        RemoveReader(static_cast<unsigned long>(CurrentThread()));
        if (mReaders == 0 && mWriter == 0 && mWritersWaiting > 0) {
            mWriterGate.V();
            --mWritersWaiting;
        }
    }
    mGuard.V();
}

RESULT CProtRsc::UpdateAlloc(void** resource) {
    if (!mGuard.IsValid()) {
        return ERR_UNINITIALIZED;
    }
    const PriorityRaise priority;
    const std::int64_t self = CurrentThread();
    mGuard.P();
    if (mWriter != self) {
        while (mWriter != 0 || mReaders > 0) {
            ++mWritersWaiting;
            mGuard.V();
            mWriterGate.P();
            mGuard.P();
        }
        mWriter = self;
    }
    ++mWriteLocks;
    if (resource != nullptr) {
        *resource = mResource;
    }
    mGuard.V();
    return RES_OK;
}

void CProtRsc::UpdateDealloc() {
    if (!mGuard.IsValid()) {
        return;
    }
    mGuard.P();
    if (mWriteLocks > 0) {
        --mWriteLocks;
    }
    if (mWriteLocks == 0) {
        mWriter = 0;
        if (mWritersWaiting > 0 && mReaders == 0) {
            mWriterGate.V();
            --mWritersWaiting;
        } else if (mReadersWaiting > 0) {
            mReaderGate.V();
            --mReadersWaiting;
        }
    }
    mGuard.V();
}

void CProtRsc::AddReader(unsigned long threadId) {
    if (mThreads.empty()) {
        mThreads.assign(kInitialThreadSlots, kFreeSlot);
        mThreads.back() = kEndMarker;
    }
    const auto end = mThreads.end() - 1;  // the end marker
    const auto free = std::find(mThreads.begin(), end, kFreeSlot);
    if (free != end) {
        *free = static_cast<std::int64_t>(threadId);
        return;
    }
    const std::size_t used = mThreads.size() - 1;
    std::vector<std::int64_t> grown(2 * used + 2, kFreeSlot);
    std::copy(mThreads.begin(), end, grown.begin());
    grown[used] = static_cast<std::int64_t>(threadId);
    grown.back() = kEndMarker;
    mThreads.swap(grown);
}

void CProtRsc::RemoveReader(unsigned long threadId) {
    const auto id = static_cast<std::int64_t>(threadId);
    const auto slot = std::find(mThreads.begin(), mThreads.end(), id);
    if (slot != mThreads.end() && id != kEndMarker && id != kFreeSlot) {
        *slot = kFreeSlot;
    }
}

bool CProtRsc::FindReader(unsigned long threadId) const {
    const auto id = static_cast<std::int64_t>(threadId);
    if (id == kFreeSlot || id == kEndMarker || mThreads.empty()) {
        return false;
    }
    return std::find(mThreads.begin(), mThreads.end() - 1, id) != mThreads.end() - 1;
}

}  // namespace VEXO
