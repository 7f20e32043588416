#include <vexo/platform/mutex.h>

#include <map>

#include "utf8_codec.h"

namespace VEXO {
namespace {

// Named mutexes of this process; an entry lives while a CMutex of that name does.
class NamedMutexes {
public:
    static NamedMutexes& Instance() {
        static NamedMutexes instance;
        return instance;
    }

    std::shared_ptr<std::mutex> Acquire(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto& entry = byName_[name];
        auto shared = entry.lock();
        if (!shared) {
            shared = std::make_shared<std::mutex>();
            entry = shared;
        }
        return shared;
    }

    void Release(const std::string& name, std::shared_ptr<std::mutex>& held) {
        std::lock_guard lock(mutex_);
        held.reset();
        auto entry = byName_.find(name);
        if (entry != byName_.end() && entry->second.expired()) {
            byName_.erase(entry);
        }
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<std::mutex>> byName_;
};

}  // namespace

CMutex::CMutex() : mutex_(std::make_shared<std::mutex>()) {}

CMutex::~CMutex() {
    if (!name_.empty()) {
        NamedMutexes::Instance().Release(name_, mutex_);
    }
}

RESULT CMutex::Init(const wchar_t* name) {
    if (used_) {
        return ERR_WRONG_STATE;
    }
    if (name != nullptr && name[0] != L'\0') {
        std::string utf8;
        if (!platform::WideToUtf8(name, utf8)) {
            return ERR_BAD_DATA;
        }
        name_ = utf8;
        mutex_ = NamedMutexes::Instance().Acquire(name_);
    }
    used_ = true;
    return RES_OK;
}

RESULT CMutex::Lock() {
    used_ = true;
    mutex_->lock();
    return RES_OK;
}

RESULT CMutex::Unlock() {
    mutex_->unlock();
    return RES_OK;
}

}  // namespace VEXO
