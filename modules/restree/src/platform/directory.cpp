// Directory listing by name pattern.

#include <vexo/platform/directory.h>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "utf8_codec.h"

namespace VEXO {

CDirectory::CDirectory(const char* pattern) {
    if (pattern != nullptr) {
        Read(pattern);
    }
}

CDirectory::CDirectory(const wchar_t* pattern) {
    std::string utf8;
    if (platform::WidePathToUtf8(pattern, utf8)) {
        Read(utf8);
    }
}

void CDirectory::Read(const std::string& pattern) {
    const std::size_t slash = pattern.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
    const std::string lastPart = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const char* namePattern = lastPart.empty() ? "*" : lastPart.c_str();
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
            fnmatch(namePattern, entry->d_name, 0) != 0) {
            continue;
        }
        struct stat status {};
        std::string path = folder;
        path.append(1, '/').append(entry->d_name);
        const bool known = stat(path.c_str(), &status) == 0;
        entries_.push_back({entry->d_name, known && S_ISDIR(status.st_mode), known ? status.st_mtime : 0});
    }
    closedir(directory);
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

int CDirectory::FindNext() noexcept {
    if (index_ < entries_.size()) {
        ++index_;
    }
    return IsValid() ? 0 : 1;
}

bool CDirectory::GetCurrentFile(std::string& name) const {
    if (!IsValid()) {
        return false;
    }
    name = entries_[index_].name;
    return true;
}

const char* CDirectory::GetCurrentFileName() const noexcept {
    return IsValid() ? entries_[index_].name.c_str() : nullptr;
}

std::time_t CDirectory::GetCurrentWriteTime() const noexcept {
    return IsValid() ? entries_[index_].writeTime : 0;
}

}  // namespace VEXO
