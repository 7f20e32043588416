#pragma once
// minizip cannot open an archive without entries: it takes an end record found at offset 0 for none at
// all. Such an archive is only that record and its comment, so it is recognised here.

#include <morva/span.h>

#include <filesystem>

namespace morva::zip_detail {

// True when the bytes are exactly an end-of-central-directory record of zero entries and its comment.
bool isEmptyArchive(Bytes bytes) noexcept;
bool isEmptyArchiveFile(const std::filesystem::path& path);

}  // namespace morva::zip_detail
