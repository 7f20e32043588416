#include <vexo/subscription.h>

#include <vexo/failure_log.h>
#include <vexo/platform/syslog.h>
#include <vexo/platform/timeutil.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <exception>

namespace VEXO {

static_assert(sizeof(CResource::SubscrMsg) == 512, "a node notification is 512 bytes");
static_assert(sizeof(CResource::SubscrTreeMsg) == 512, "a tree notification is 512 bytes");

namespace {

constexpr unsigned kHeaderBytes = 16;
constexpr unsigned kReliableFirstSleepMs = 10;
constexpr unsigned kReliableMaxWaitMs = 5000;

template <typename Area>
void FillValue(Area& area, std::uint32_t& valueType, const CResourceValue* value) {
    std::memset(&area, 0, sizeof area);
    if (value == nullptr) {
        valueType = CResourceValue::RES_VAL_NONE;
        return;
    }
    valueType = value->Type();
    switch (value->Type()) {
        case CResourceValue::RES_VAL_BOOL:
            area.boolValue = value->GetBool() ? 1 : 0;
            break;
        case CResourceValue::RES_VAL_INT32:
            area.intValue = value->GetInt();
            break;
        case CResourceValue::RES_VAL_DOUBLE:
            area.doubleValue = value->GetDouble();
            break;
        case CResourceValue::RES_VAL_ASCII:
            std::strncpy(area.ascii, value->GetAscii(), sizeof area.ascii - 1);
            break;
        case CResourceValue::RES_VAL_UNICODE:
            std::wcsncpy(area.unicode, value->GetUnicode(), sizeof area.unicode / sizeof(wchar_t) - 1);
            break;
        default:
            break;  // transparent values are not carried
    }
}

// Cuts the text of a message to what a smaller queue message holds, keeping it terminated.
void TerminateForSize(CResource::SubscrMsg& message, unsigned size) {
    if (size <= kHeaderBytes || size >= sizeof message) {
        return;
    }
    const unsigned area = size - kHeaderBytes;
    if (message.valueType == CResourceValue::RES_VAL_ASCII) {
        message.value.ascii[area - 1] = '\0';
    } else if (message.valueType == CResourceValue::RES_VAL_UNICODE && area >= sizeof(wchar_t)) {
        message.value.unicode[area / sizeof(wchar_t) - 1] = L'\0';
    }
}

}  // namespace

RESULT CSubscriberList::Add(const CSubscriber& subscriber) {
    const std::lock_guard lock(mMutex);
    if (!subscriber.callback) {
        for (const CSubscriber& present : mSubscribers) {
            if (!present.callback && present.kind == subscriber.kind &&
                present.destination == subscriber.destination && present.port == subscriber.port &&
                present.code == subscriber.code) {
                return ERR_RES_DUPLICATE_SUBSCRIBER;
            }
        }
    }
    mSubscribers.push_back(subscriber);
    return RES_OK;
}

RESULT CSubscriberList::Remove(CResource::RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                               unsigned code) {
    const std::lock_guard lock(mMutex);
    const auto hit = std::find_if(mSubscribers.begin(), mSubscribers.end(), [&](const CSubscriber& s) {
        return !s.callback && s.kind == kind && s.destination == destination && s.port == port &&
               s.code == code;
    });
    if (hit == mSubscribers.end()) {
        return ERR_RES_NO_SUBSCRIPTION;
    }
    mSubscribers.erase(hit);
    return RES_OK;
}

RESULT CSubscriberList::RemoveHandle(unsigned handle) {
    const std::lock_guard lock(mMutex);
    const auto hit = std::find_if(mSubscribers.begin(), mSubscribers.end(),
                                  [handle](const CSubscriber& s) { return s.handle == handle; });
    if (handle == 0 || hit == mSubscribers.end()) {
        return ERR_RES_NO_SUBSCRIPTION;
    }
    mSubscribers.erase(hit);
    return RES_OK;
}

int CSubscriberList::Count() const {
    const std::lock_guard lock(mMutex);
    return static_cast<int>(mSubscribers.size());
}

std::vector<CSubscriber> CSubscriberList::Snapshot() const {
    const std::lock_guard lock(mMutex);
    return mSubscribers;
}

void FillSubscrMsg(CResource::SubscrMsg& message, std::uint32_t msgType, std::uint32_t cause,
                   std::uint32_t code, const CResourceValue* value) {
    message.msgType = msgType;
    message.cause = cause;
    message.code = code;
    FillValue(message.value, message.valueType, value);
}

void FillTreeMsg(CResource::SubscrTreeMsg& message, std::uint32_t cause, std::uint32_t eventMask,
                 const char* path, const CResourceValue* value) {
    message.msgType = CResource::MSG_TREE_NOTIFY;
    message.cause = cause;
    message.eventMask = eventMask;
    std::memset(message.path, 0, sizeof message.path);
    std::strncpy(message.path, path != nullptr ? path : "", sizeof message.path - 1);
    FillValue(message.value, message.valueType, value);
}

RESULT DeliverToQueue(unsigned long destination, const void* message, unsigned size, bool reliable) {
    CQueue queue;
    RESULT result = queue.Attach(static_cast<std::uint32_t>(destination));
    if (result != RES_OK) {
        return result;
    }
    const unsigned sendSize = std::min(size, queue.GetMessageSize());
    unsigned slept = 0;
    for (unsigned pause = kReliableFirstSleepMs;; pause *= 2) {
        result = queue.Send(message, sendSize);
        if (result != ERR_QUEUE_FULL || !reliable || slept >= kReliableMaxWaitMs) {
            return result;
        }
        const unsigned step = std::min(pause, kReliableMaxWaitMs - slept);
        Sleep(step);
        slept += step;
    }
}

void DeliverNotifications(const std::vector<CPendingNotification>& pending) {
    for (const CPendingNotification& item : pending) {
        const CSubscriber& subscriber = item.subscriber;
        if (subscriber.callback) {
            try {
                subscriber.callback(item.message);
            } catch (const std::exception& error) {
                VEXO_FAIL(ERR_EXECUTION_FAILED, "subscriber callback threw: %s", error.what());
            } catch (...) {
                VEXO_FAIL(ERR_EXECUTION_FAILED, "subscriber callback threw");
            }
            continue;
        }
        if (subscriber.kind != CResource::RES_SUBSCR_QUEUE) {
            continue;  // other kinds reach peers outside this process
        }
        CResource::SubscrMsg message = item.message;
        CQueue probe;
        if (probe.Attach(static_cast<std::uint32_t>(subscriber.destination)) == RES_OK) {
            TerminateForSize(message, probe.GetMessageSize());
        }
        const RESULT result = DeliverToQueue(subscriber.destination, &message, sizeof message, false);
        if (result != RES_OK) {
            VEXO_FAIL(result, "notification for queue 0x%lx (code %u) not delivered", subscriber.destination,
                      subscriber.code);
        }
    }
}

unsigned NextSubscriptionHandle() {
    static std::atomic<unsigned> next{1};
    return next.fetch_add(1);
}

void SubscrMsgDeleter::operator()(CResource::SubscrMsg* message) const noexcept {
    delete message;
}

SubscrMsgPtr CreateSubscrMsg(const CQueue& queue) {
    const unsigned size = queue.GetMessageSize();
    if (size != 32 && size != 64 && size != 512) {
        SysLogExt::PrintF(2, "%s: Invalid message size %u", __PRETTY_FUNCTION__, size);
        return nullptr;
    }
    return SubscrMsgPtr(new CResource::SubscrMsg{});
}

std::pair<RESULT, CResourceValue> SubscrMsgToResourceValue(const CResource::SubscrMsg& message) {
    switch (message.valueType) {
        case CResourceValue::RES_VAL_BOOL:
            return {RES_OK, CResourceValue(message.value.boolValue != 0)};
        case CResourceValue::RES_VAL_INT32:
            return {RES_OK, CResourceValue(static_cast<int>(message.value.intValue))};
        case CResourceValue::RES_VAL_DOUBLE:
            return {RES_OK, CResourceValue(message.value.doubleValue)};
        case CResourceValue::RES_VAL_ASCII:
            return {RES_OK,
                    CResourceValue(std::string(message.value.ascii,
                                               strnlen(message.value.ascii, sizeof message.value.ascii))
                                       .c_str())};
        case CResourceValue::RES_VAL_UNICODE: {
            const std::size_t length =
                wcsnlen(message.value.unicode, sizeof message.value.unicode / sizeof(wchar_t));
            return {RES_OK, CResourceValue(std::wstring(message.value.unicode, length).c_str())};
        }
        case CResourceValue::RES_VAL_TRANSPARENT:
            return {RES_OK, CResourceValue(CResourceValue::RES_VAL_TRANSPARENT)};
        default:
            return {ERR_BAD_DATA, CResourceValue()};
    }
}

}  // namespace VEXO
