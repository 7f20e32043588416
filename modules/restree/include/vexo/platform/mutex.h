#pragma once
// A plain (non-recursive) mutex of the portability layer. Usable from construction; Init may give it a name:
// CMutex objects of one name in this process share one mutex. Sharing with other processes is not supported.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <vexo/result_codes.h>

namespace VEXO {

class CMutex {
public:
    CMutex();
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Null name: a process-local mutex. ERR_WRONG_STATE after a Lock or a previous Init,
    // ERR_BAD_DATA for a name that is not valid text.
    RESULT Init(const wchar_t* name = nullptr);
    RESULT Lock();
    RESULT Unlock();

private:
    std::shared_ptr<std::mutex> mutex_;
    std::string name_;
    std::atomic<bool> used_{false};
};

}  // namespace VEXO
