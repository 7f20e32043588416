#pragma once
// Writing one archive entry below a folder without letting its name reach outside that folder.

#include <qvz/crzip.h>

#include <filesystem>

namespace morva::zip_detail {

// Creates the entry's folder, or writes its bytes (replacing any file there) after creating the folders
// above it. False, with nothing written, for a name that is empty, holds a NUL byte or climbs with "..";
// false as well when a folder or the file cannot be made.
bool writeEntryBelow(const std::filesystem::path& folder, const UnzippedFile& entry);

}  // namespace morva::zip_detail
