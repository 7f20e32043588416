#pragma once
// Result-code texts for log lines. res_interpret_errcode (result_codes.h) is the lookup that tells codes with
// a text from codes without one.

#include <vexo/result_codes.h>

namespace VEXO {

// What ResultText gives for a code that has no text.
inline constexpr const char* kUnknownResultText = "unknown result code";

// The code's own text or its family's, else kUnknownResultText. Never null.
const char* ResultText(RESULT code) noexcept;

}  // namespace VEXO
