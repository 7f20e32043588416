#pragma once
// CQueue: a message queue within this process, reached by a 32-bit id or by name. Several CQueue objects may
// refer to one queue (Init of an existing name, Attach); the queue lives until its last holder goes.
// Queues between processes are not offered here.

#include <cstdint>
#include <memory>

#include <vexo/result_codes.h>

namespace VEXO {

// Send found the queue full.
inline constexpr RESULT ERR_QUEUE_FULL = 0x20000008;
inline constexpr std::uint32_t INVALID_QUEUE_ID = 0xFFFFFFFF;

class CQueue {
public:
    static constexpr unsigned RECEIVE_WAIT = 0x1;  // Receive flag: wait up to the time-out

    CQueue();
    ~CQueue();
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // Opens the queue of that name when one exists, else makes one with a fresh random id; empties it.
    // ERR_BAD_PARAMETER for a null name, no room or a message size of 0; ERR_WRONG_STATE when this object
    // holds a queue already.
    RESULT Init(const wchar_t* name, unsigned maxMessages, unsigned messageSize, unsigned flags,
                bool readOnly);
    RESULT Init(const char* name, unsigned maxMessages, unsigned messageSize, unsigned flags, bool readOnly);
    // Opens an existing queue for sending: ERR_CANNOT_GET_HANDLE when there is none.
    RESULT Attach(std::uint32_t id);
    RESULT Attach(const wchar_t* name);
    // Copies the message without blocking: ERR_QUEUE_FULL when full, ERR_BAD_DATA for a message larger
    // than the queue's message size or through an object that opened the queue read-only.
    RESULT Send(const void* message, unsigned size);
    // Copies at most size bytes of the oldest message. With RECEIVE_WAIT waits up to timeoutMs
    // (ERR_TIMEOUT when it expires); otherwise answers ERR_TIMEOUT at once when the queue is empty.
    RESULT Receive(void* buffer, unsigned flags, unsigned timeoutMs, unsigned size);
    // Takes the queue's name and id out of reach; holders keep what they have.
    RESULT Delete();

    std::uint32_t GetQueueID() const;  // INVALID_QUEUE_ID when none
    unsigned GetMessageSize() const;
    unsigned GetMaxMessages() const;
    unsigned GetPendingCount() const;

    struct State;

private:
    std::shared_ptr<State> mState;
    bool mReadOnly = false;
};

// Sends to the queue of that id; ERR_CANNOT_GET_HANDLE when there is none.
RESULT SendToQueue(std::uint32_t id, const void* message, unsigned size);

}  // namespace VEXO
