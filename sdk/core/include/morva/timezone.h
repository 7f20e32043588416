#pragma once

#include <chrono>

namespace morva::timezone {

// The local offset from UTC now (local time minus UTC, east positive), in whole minutes.
std::chrono::minutes getCurrentTimezoneOffset();

}  // namespace morva::timezone
