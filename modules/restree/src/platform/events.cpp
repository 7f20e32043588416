// In-process events. Handles are numbers into a registry, so a stale or foreign handle is refused instead of
// being followed.

#include <vexo/platform/events.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct EventState {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool signalled = false;
    std::wstring name;
};

class EventRegistry {
public:
    static EventRegistry& Instance() {
        static EventRegistry registry;
        return registry;
    }

    void* Create(bool manualReset, bool initialState, const wchar_t* name) {
        std::lock_guard lock(mutex_);
        const bool named = name != nullptr && name[0] != L'\0';
        std::shared_ptr<EventState> state;
        if (named) {
            auto found = names_.find(name);
            if (found != names_.end()) {
                state = found->second.lock();
            }
        }
        if (state) {
            errno = VEXO::ERROR_ALREADY_EXISTS_CODE;
        } else {
            state = std::make_shared<EventState>();
            state->manualReset = manualReset;
            state->signalled = initialState;
            if (named) {
                state->name = name;
                names_[state->name] = state;
                errno = 0;
            }
        }
        nextHandle_ += kHandleStep;
        handles_.emplace(nextHandle_, std::move(state));
        return reinterpret_cast<void*>(nextHandle_);
    }

    std::shared_ptr<EventState> Find(void* handle) {
        std::lock_guard lock(mutex_);
        auto found = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == handles_.end() ? nullptr : found->second;
    }

    bool Close(void* handle) {
        std::lock_guard lock(mutex_);
        auto found = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == handles_.end()) {
            return false;
        }
        const std::wstring name = found->second->name;
        handles_.erase(found);
        ForgetNameIfUnused(name);
        return true;
    }

    void CloseAll() {
        std::lock_guard lock(mutex_);
        handles_.clear();
        names_.clear();
    }

private:
    // Handles look like aligned addresses but are never dereferenced; numbers are not reused.
    static constexpr std::uintptr_t kHandleStep = 0x10;

    void ForgetNameIfUnused(const std::wstring& name) {
        if (name.empty()) {
            return;
        }
        auto entry = names_.find(name);
        if (entry != names_.end() && entry->second.expired()) {
            names_.erase(entry);
        }
    }

    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<EventState>> handles_;
    std::unordered_map<std::wstring, std::weak_ptr<EventState>> names_;
    std::uintptr_t nextHandle_ = 0x10000;
};

}  // namespace

void* FCreateEvent(void* /*attributes*/, bool manualReset, bool initialState, const wchar_t* name) {
    return EventRegistry::Instance().Create(manualReset, initialState, name);
}

bool FSetEvent(void* event) {
    auto state = EventRegistry::Instance().Find(event);
    if (!state) {
        return false;
    }
    {
        std::lock_guard lock(state->mutex);
        state->signalled = true;
    }
    if (state->manualReset) {
        state->changed.notify_all();
    } else {
        state->changed.notify_one();
    }
    return true;
}

int FResetEvent(void* event) {
    auto state = EventRegistry::Instance().Find(event);
    if (!state) {
        return 0;
    }
    std::lock_guard lock(state->mutex);
    state->signalled = false;
    return 1;
}

int FCloseEvent(void* event) {
    return EventRegistry::Instance().Close(event) ? 1 : 0;
}

std::uint32_t FWaitForSingleObject(void* event, std::uint32_t milliseconds) {
    auto state = EventRegistry::Instance().Find(event);
    if (!state) {
        return VEXO::WAIT_FAILED_RESULT;
    }
    std::unique_lock lock(state->mutex);
    const auto isSignalled = [&state] { return state->signalled; };
    if (milliseconds == VEXO::WAIT_INFINITE) {
        state->changed.wait(lock, isSignalled);
    } else if (!state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled)) {
        return VEXO::WAIT_TIMEOUT_RESULT;
    }
    if (!state->manualReset) {
        state->signalled = false;
    }
    return VEXO::WAIT_OBJECT_0;
}

int FInitEventEmulation() {
    return 0;
}

void FExitEventEmulation() {
    EventRegistry::Instance().CloseAll();
}
