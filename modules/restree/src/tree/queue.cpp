#include <vexo/queue.h>

#include <vexo/platform/random.h>
#include <vexo/text.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VEXO {

struct CQueue::State {
    std::uint32_t id = INVALID_QUEUE_ID;
    std::string name;
    unsigned maxMessages = 0;
    unsigned messageSize = 0;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::vector<unsigned char>> messages;
};

namespace {

// Every reachable queue by id and by name. Holders keep a queue alive; the registry only finds it.
class QueueRegistry {
public:
    static QueueRegistry& Instance() {
        static QueueRegistry registry;
        return registry;
    }

    std::shared_ptr<CQueue::State> FindById(std::uint32_t id) {
        const std::lock_guard lock(mMutex);
        const auto hit = mById.find(id);
        return hit == mById.end() ? nullptr : hit->second.lock();
    }

    std::shared_ptr<CQueue::State> FindByName(const std::string& name) {
        const std::lock_guard lock(mMutex);
        const auto hit = mByName.find(name);
        return hit == mByName.end() ? nullptr : hit->second.lock();
    }

    // The queue of that name, or a new one registered under a random id no live queue has.
    std::shared_ptr<CQueue::State> OpenOrCreate(const std::string& name, unsigned maxMessages,
                                                unsigned size) {
        const std::lock_guard lock(mMutex);
        if (const auto hit = mByName.find(name); hit != mByName.end()) {
            if (auto existing = hit->second.lock()) {
                return existing;
            }
        }
        auto state = std::make_shared<CQueue::State>();
        std::uint32_t id = 0;
        do {
            id = genrand_int32();
        } while (id == 0 || id == INVALID_QUEUE_ID || (mById.count(id) > 0 && !mById[id].expired()));
        state->id = id;
        state->name = name;
        state->maxMessages = maxMessages;
        state->messageSize = size;
        mById[id] = state;
        mByName[name] = state;
        return state;
    }

    void Forget(const CQueue::State& state) {
        const std::lock_guard lock(mMutex);
        if (const auto hit = mById.find(state.id); hit != mById.end() && hit->second.lock().get() == &state) {
            mById.erase(hit);
        }
        if (const auto hit = mByName.find(state.name);
            hit != mByName.end() && hit->second.lock().get() == &state) {
            mByName.erase(hit);
        }
    }

private:
    std::mutex mMutex;
    std::map<std::uint32_t, std::weak_ptr<CQueue::State>> mById;
    std::map<std::string, std::weak_ptr<CQueue::State>> mByName;
};

RESULT Push(CQueue::State& state, const void* message, unsigned size) {
    if (message == nullptr || size > state.messageSize) {
        return ERR_BAD_DATA;
    }
    {
        const std::lock_guard lock(state.mutex);
        if (state.messages.size() >= state.maxMessages) {
            return ERR_QUEUE_FULL;
        }
        const auto* bytes = static_cast<const unsigned char*>(message);
        state.messages.emplace_back(bytes, bytes + size);
    }
    state.arrived.notify_one();
    return RES_OK;
}

}  // namespace

CQueue::CQueue() = default;

CQueue::~CQueue() = default;

RESULT CQueue::Init(const char* name, unsigned maxMessages, unsigned messageSize, unsigned /*flags*/,
                    bool readOnly) {
    if (mState != nullptr) {
        return ERR_WRONG_STATE;
    }
    if (name == nullptr || maxMessages == 0 || messageSize == 0) {
        return ERR_BAD_PARAMETER;
    }
    mState = QueueRegistry::Instance().OpenOrCreate(name, maxMessages, messageSize);
    mReadOnly = readOnly;
    const std::lock_guard lock(mState->mutex);
    mState->messages.clear();
    return RES_OK;
}

RESULT CQueue::Init(const wchar_t* name, unsigned maxMessages, unsigned messageSize, unsigned flags,
                    bool readOnly) {
    if (name == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    return Init(CText(name).AsChar(), maxMessages, messageSize, flags, readOnly);
}

RESULT CQueue::Attach(std::uint32_t id) {
    auto state = QueueRegistry::Instance().FindById(id);
    if (state == nullptr) {
        return ERR_CANNOT_GET_HANDLE;
    }
    mState = std::move(state);
    mReadOnly = false;
    return RES_OK;
}

RESULT CQueue::Attach(const wchar_t* name) {
    if (name == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    auto state = QueueRegistry::Instance().FindByName(CText(name).AsChar());
    if (state == nullptr) {
        return ERR_CANNOT_GET_HANDLE;
    }
    mState = std::move(state);
    mReadOnly = false;
    return RES_OK;
}

RESULT CQueue::Send(const void* message, unsigned size) {
    if (mState == nullptr) {
        return ERR_WRONG_STATE;
    }
    if (mReadOnly) {
        return ERR_BAD_DATA;
    }
    return Push(*mState, message, size);
}

RESULT CQueue::Receive(void* buffer, unsigned flags, unsigned timeoutMs, unsigned size) {
    if (mState == nullptr) {
        return ERR_WRONG_STATE;
    }
    if (buffer == nullptr) {
        return ERR_BAD_POINTER;
    }
    std::unique_lock lock(mState->mutex);
    if (mState->messages.empty()) {
        if ((flags & RECEIVE_WAIT) == 0 ||
            !mState->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this] { return !mState->messages.empty(); })) {
            return ERR_TIMEOUT;
        }
    }
    const std::vector<unsigned char> message = std::move(mState->messages.front());
    mState->messages.pop_front();
    lock.unlock();
    std::memcpy(buffer, message.data(), std::min<std::size_t>(size, message.size()));
    return RES_OK;
}

RESULT CQueue::Delete() {
    if (mState == nullptr) {
        return ERR_WRONG_STATE;
    }
    QueueRegistry::Instance().Forget(*mState);
    return RES_OK;
}

std::uint32_t CQueue::GetQueueID() const {
    return mState != nullptr ? mState->id : INVALID_QUEUE_ID;
}

unsigned CQueue::GetMessageSize() const {
    return mState != nullptr ? mState->messageSize : 0;
}

unsigned CQueue::GetMaxMessages() const {
    return mState != nullptr ? mState->maxMessages : 0;
}

unsigned CQueue::GetPendingCount() const {
    if (mState == nullptr) {
        return 0;
    }
    const std::lock_guard lock(mState->mutex);
    return static_cast<unsigned>(mState->messages.size());
}

RESULT SendToQueue(std::uint32_t id, const void* message, unsigned size) {
    const auto state = QueueRegistry::Instance().FindById(id);
    if (state == nullptr) {
        return ERR_CANNOT_GET_HANDLE;
    }
    return Push(*state, message, size);
}

}  // namespace VEXO
