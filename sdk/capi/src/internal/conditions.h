#pragma once
// Sorting any error code into the C interface's fixed list of conditions (TKV_ErrorCondition_).

#include <tkv/tkv.h>

#include <cstdint>
#include <system_error>

namespace tkv::internal {

// 0 for a zero code; otherwise the first listed generic condition the code equals (through its
// category's default condition or equivalences); TKV_ErrorCondition_other when none matches.
std::int32_t conditionOf(const std::error_code& code) noexcept;

}  // namespace tkv::internal
