#pragma once
// UTF-8 forms of wide texts for the platform calls (paths, names).

#include <string>

namespace VEXO::platform {

// The whole wide text as UTF-8; false for a character that has no UTF-8 form.
bool WideToUtf8(const wchar_t* wide, std::string& utf8);
// A wide path as UTF-8 of at most kMaxPathBytes bytes; false with errno EINVAL (null), EILSEQ (no UTF-8 form)
// or ENAMETOOLONG (too long: never cut).
bool WidePathToUtf8(const wchar_t* path, std::string& utf8);

}  // namespace VEXO::platform
