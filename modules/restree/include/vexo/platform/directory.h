#pragma once
// Lists the entries of one directory that match a name pattern ("?" one character, "*" any run, as the
// shell matches), e.g. "/data/images/*.jpg". "." and ".." are never listed. The listing is read once, sorted
// by name.

#include <ctime>
#include <string>
#include <vector>

namespace VEXO {

class CDirectory {
public:
    // A pattern without a slash lists the current directory; one ending in a slash lists everything.
    explicit CDirectory(const char* pattern);
    explicit CDirectory(const wchar_t* pattern);

    // An entry is current.
    bool IsValid() const noexcept { return index_ < entries_.size(); }
    bool IsDirectory() const noexcept { return IsValid() && entries_[index_].isDirectory; }
    // 0 when a further entry became current, else non-zero (and no entry is current).
    int FindNext() noexcept;
    // The current entry's name (not its path); false and name unchanged when none is current.
    bool GetCurrentFile(std::string& name) const;
    const char* GetCurrentFileName() const noexcept;
    // The current entry's modification time; 0 when none is current.
    std::time_t GetCurrentWriteTime() const noexcept;
    // Back to the first entry.
    void Reset() noexcept { index_ = 0; }

private:
    struct Entry {
        std::string name;
        bool isDirectory;
        std::time_t writeTime;
    };
    void Read(const std::string& pattern);

    std::vector<Entry> entries_;
    std::size_t index_ = 0;
};

}  // namespace VEXO
