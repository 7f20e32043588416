#include "zip_extract.h"

#include <morva/filesystem.h>
#include <morva/log.h>

#include <string_view>

namespace morva::zip_detail {

namespace {

// Zip tools write either separator, so both count when judging a name.
bool isSafeName(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos &&
           !filesystem::isAccessingParentDirectory(name, PathFormat::windows);
}

// A leading separator does not make a name absolute: the entry stays below the folder.
std::string_view withoutLeadingSeparators(std::string_view name) {
    const auto start = name.find_first_not_of("/\\");
    return start == std::string_view::npos ? std::string_view{} : name.substr(start);
}

bool reportFailure(std::string_view what, const std::filesystem::path& target, std::error_code error) {
    log::warn("Cannot {} {}: {}", what, target.string(), error.message());
    return false;
}

}  // namespace

bool writeEntryBelow(const std::filesystem::path& folder, const UnzippedFile& entry) {
    if (!isSafeName(entry.name)) {
        log::warn("Zip entry name refused, it would leave the target folder: {}", entry.name);
        return false;
    }
    const auto target = filesystem::join(folder, filesystem::toPath(withoutLeadingSeparators(entry.name)));
    if (target.empty()) {
        return false;
    }
    if (hasTrailingSlash(filesystem::toPath(entry.name))) {
        const auto error = filesystem::createDirectories(target);
        return !error || reportFailure("create the folder", target, error);
    }
    if (const auto parent = target.parent_path(); !parent.empty()) {
        if (const auto error = filesystem::createDirectories(parent)) {
            return reportFailure("create the folder", parent, error);
        }
    }
    const auto error = filesystem::writeFile(target, entry.data);
    return !error || reportFailure("write", target, error);
}

}  // namespace morva::zip_detail
