#include <morva/timezone.h>

#include <ctime>

namespace morva::timezone {

std::chrono::minutes getCurrentTimezoneOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        return std::chrono::minutes(0);
    }
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(local.tm_gmtoff));
}

}  // namespace morva::timezone
