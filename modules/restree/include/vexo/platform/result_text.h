#pragma once
// Lookup form of the result-code texts: tells apart codes that have a text from codes that have none.

#include <vexo/result_codes.h>

namespace VEXO {

// Sets text to the code's own row or, failing that, its family row and returns RES_OK; returns ERR_NOT_FOUND
// and leaves text unchanged when neither exists. 0 never has a text.
RESULT InterpretResult(RESULT code, const char*& text) noexcept;

// Text res_interpret_errcode gives for a code without a row.
inline constexpr const char* kUnknownResultText = "unknown result code";

}  // namespace VEXO
