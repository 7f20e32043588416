#include "zip_builder.h"

#include <morva/filesystem.h>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace morva::qvz::test {

namespace {

void check(int result, const char* what) {
    if (result != ZIP_OK) {
        throw std::runtime_error(std::string("zip writer failed: ") + what);
    }
}

}  // namespace

ZipBuilder::ZipBuilder(std::filesystem::path file) : file_(std::move(file)) {
    zip_ = zipOpen64(file_.c_str(), APPEND_STATUS_CREATE);
    if (zip_ == nullptr) {
        throw std::runtime_error("cannot create " + file_.string());
    }
}

ZipBuilder::~ZipBuilder() {
    if (zip_ != nullptr) {
        zipClose(zip_, nullptr);
    }
}

ZipBuilder& ZipBuilder::add(const std::string& name, std::string_view data, bool stored) {
    const zip_fileinfo info{};
    check(zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                stored ? 0 : Z_DEFLATED, stored ? 0 : Z_BEST_COMPRESSION, 0),
          "open entry");
    if (!data.empty()) {
        check(zipWriteInFileInZip(zip_, data.data(), static_cast<unsigned>(data.size())), "write entry");
    }
    check(zipCloseFileInZip(zip_), "close entry");
    return *this;
}

ZipBuilder& ZipBuilder::addFolder(const std::string& name) {
    return add(name, {}, true);
}

ZipBuilder& ZipBuilder::addRaw(const std::string& name, std::string_view data, std::uint32_t crc,
                               std::uint64_t declaredSize) {
    const zip_fileinfo info{};
    check(zipOpenNewFileInZip2_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 0),
          "open raw entry");
    if (!data.empty()) {
        check(zipWriteInFileInZip(zip_, data.data(), static_cast<unsigned>(data.size())), "write raw entry");
    }
    check(zipCloseFileInZipRaw64(zip_, declaredSize, crc), "close raw entry");
    return *this;
}

std::vector<std::uint8_t> ZipBuilder::finish() {
    check(zipClose(zip_, nullptr), "close archive");
    zip_ = nullptr;
    return filesystem::readFileU8(file_).value();
}

std::uint32_t crcOf(std::string_view data) {
    return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::size_t findBytes(const std::vector<std::uint8_t>& bytes, std::string_view text, std::size_t from) {
    const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())),
                                   bytes.end(), text.begin(), text.end());
    return static_cast<std::size_t>(found - bytes.begin());
}

}  // namespace morva::qvz::test
