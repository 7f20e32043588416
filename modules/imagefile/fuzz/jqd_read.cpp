// Reads arbitrary bytes as a second-form container. The first byte picks the image index, the rest is the
// file. That reader takes paths only, so the file goes to a temporary file of this process, removed
// afterwards. Each input is read with and without loading the blocks, counted, and its last image read; the
// buffer's own path reading (format detection first) reads it once more.

#include <imagefile/fileformat.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jqd/jqd_fileformat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// A file that holds one input for as long as it is read.
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tkv_jqd_read_XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            return;
        }
        std::size_t written = 0;
        while (written < size) {
            const ssize_t step = ::write(fd, data + written, size - written);
            if (step <= 0) {
                break;
            }
            written += static_cast<std::size_t>(step);
        }
        ::close(fd);
        mPath = pattern;
        mComplete = written == size;
    }
    ~InputFile() {
        if (!mPath.empty()) {
            std::remove(mPath.c_str());
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Ready() const { return mComplete; }
    const char* Path() const { return mPath.c_str(); }

private:
    std::string mPath;
    bool mComplete = false;
};

void ReadWith(std::uint32_t flags, const char* path, unsigned index) {
    VEXO::CImageBuffer buffer(flags);
    VEXO::CJQDfileFormat reader;
    const VEXO::RESULT result = reader.ReadFile(buffer, path, index);
    if (result != VEXO::RES_OK && buffer.GetNumParts() != 0) {
        __builtin_trap();  // a failed read leaves nothing behind
    }
}

void ReadThroughBuffer(const char* path, unsigned index) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_JQD_PARTS | VEXO::CImageBuffer::READ_LOAD_PARTS);
    buffer.AllowFormat(VEXO::CFileFormat::FILEFORMAT_JQD, true);
    buffer.ReadFile(path, index);
    buffer.GetNoOfImages(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    const unsigned index = data[0];
    const InputFile file(data + 1, size - 1);
    if (!file.Ready()) {
        return 0;
    }
    constexpr std::uint32_t load = VEXO::CImageBuffer::READ_JQD_PARTS;
    constexpr std::uint32_t list = VEXO::CImageBuffer::READ_JQD_TAG_LIST;
    ReadWith(load | list, file.Path(), index);
    ReadWith(list, file.Path(), index);

    VEXO::CJQDfileFormat counter;
    const unsigned images = counter.GetNoOfImages(file.Path());
    if (images > 1) {
        ReadWith(load, file.Path(), images - 1);
        ReadWith(load, file.Path(), images);  // one past the end
    }
    ReadThroughBuffer(file.Path(), index);
    return 0;
}
