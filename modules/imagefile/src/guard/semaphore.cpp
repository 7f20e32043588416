#include <imagefile/semaphore.h>

#include <vexo/platform/syslog.h>

#include <semaphore.h>

#include <cerrno>
#include <new>

namespace VEXO {

namespace {

sem_t* AsSemaphore(void* handle) {
    return static_cast<sem_t*>(handle);
}

}  // namespace

CSemaphore::~CSemaphore() {
    Destroy();
}

void CSemaphore::Destroy() {
    if (mSemaphore != nullptr) {
        sem_destroy(AsSemaphore(mSemaphore));
        delete AsSemaphore(mSemaphore);
        mSemaphore = nullptr;
    }
}

RESULT CSemaphore::Init(int initialCount, int /*maximumCount*/) {
    Destroy();
    auto* semaphore = new (std::nothrow) sem_t;
    int ret = -1;
    if (semaphore != nullptr && initialCount >= 0) {
        ret = sem_init(semaphore, 0, static_cast<unsigned>(initialCount));
    }
    if (ret != 0) {
        const int error = semaphore != nullptr && initialCount >= 0 ? errno : EINVAL;
        delete semaphore;
        SysLogExt::PrintF(2, "Failed to initialize semaphore. ret=%d, errno:%d", ret, error);
        return ERR_CANNOT_GET_HANDLE;
    }
    mSemaphore = semaphore;
    return RES_OK;
}

int CSemaphore::P(unsigned int /*timeout*/) {
    if (mSemaphore == nullptr) {
        SysLogExt::PrintF(2, "sem_wait error!!, r:%d, errno:%d", -1, EINVAL);
        return -1;
    }
    int r = 0;
    do {
        // A signal interrupting the wait must not count as having passed the gate.
        r = sem_wait(AsSemaphore(mSemaphore));
    } while (r != 0 && errno == EINTR);
    if (r < 0) {
        SysLogExt::PrintF(2, "sem_wait error!!, r:%d, errno:%d", r, errno);
    }
    return r;
}

int CSemaphore::V() {
    const int r = mSemaphore != nullptr ? sem_post(AsSemaphore(mSemaphore)) : -1;
    if (r != 0) {
        SysLogExt::PrintF(2, "sem_post error!!, r:%d, errno:%d", r, mSemaphore != nullptr ? errno : EINVAL);
    }
    return 0;
}

}  // namespace VEXO
