#pragma once
// Writes zip archives for the tests with minizip's writer, including deliberately damaged entries.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morva::qvz::test {

class ZipBuilder {
public:
    // The archive is written to this file; finish() returns its bytes.
    explicit ZipBuilder(std::filesystem::path file);
    ~ZipBuilder();
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // A file entry, deflated unless stored is set.
    ZipBuilder& add(const std::string& name, std::string_view data, bool stored = false);
    ZipBuilder& addFolder(const std::string& name);
    // A stored entry whose central record claims the given CRC and uncompressed size.
    ZipBuilder& addRaw(const std::string& name, std::string_view data, std::uint32_t crc,
                       std::uint64_t declaredSize);

    std::vector<std::uint8_t> finish();
    const std::filesystem::path& file() const noexcept { return file_; }

private:
    std::filesystem::path file_;
    void* zip_ = nullptr;
};

std::uint32_t crcOf(std::string_view data);

// The first position of the text in the bytes, or the size when absent.
std::size_t findBytes(const std::vector<std::uint8_t>& bytes, std::string_view text, std::size_t from = 0);

}  // namespace morva::qvz::test
