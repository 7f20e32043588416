// Reads arbitrary bytes as a raw matrix file: the header, then the data into a buffer of exactly its size
// and into one a byte too small, which must be refused. What loads must be the bytes after the header. The
// same bytes are then read through a memory stream buffer with seeks taken from the input.

#include <morva/memory_streambuf.h>
#include <morva/mio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include <tkv_testing/temp_folder.h>

namespace {

namespace mio = morva::filesystem::mio;

void ReadMatrix(const std::uint8_t* data, std::size_t size) {
    const std::string path = tkv_test::WriteTempFile("input.mat", data, size);
    if (path.empty()) {
        std::abort();
    }
    std::uint64_t dataSize = 0;
    auto type = mio::ElementType::uint8;
    int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    if (mio::loadHeader(path, dataSize, type, d0, d1, d2, d3)) {
        if (dataSize != 0 || d0 != 0 || d1 != 0 || d2 != 0 || d3 != 0) {
            std::abort();  // a refused header leaves the caller's values alone
        }
        return;
    }
    if (size < mio::headerSize || dataSize > size - mio::headerSize || d0 < 0 || d1 < 0 || d2 < 0 || d3 < 0) {
        std::abort();  // accepted data must be in the file
    }
    std::vector<std::uint8_t> matrix(static_cast<std::size_t>(dataSize) + 1, 0xA5);
    if (mio::load(path, matrix.data(), dataSize) ||
        std::memcmp(matrix.data(), data + mio::headerSize, static_cast<std::size_t>(dataSize)) != 0 ||
        matrix.back() != 0xA5) {
        std::abort();
    }
    if (dataSize > 0) {
        bool refused = false;
        try {
            (void)mio::load(path, matrix.data(), dataSize - 1);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        if (!refused) {
            std::abort();
        }
    }
}

// Seeks by offsets taken from the input's first bytes (from the start, the current position or the end, or
// to an absolute position) and reads a few bytes at each position; every read must give the bytes at the
// position the stream reports, and the buffer must count the bytes left after it.
void ReadStream(const std::uint8_t* data, std::size_t size) {
    morva::filesystem::memory_streambuf buffer(morva::span<const std::uint8_t>(data, size));
    std::istream in(&buffer);
    const std::size_t steps = std::min<std::size_t>(size / 9, 8);
    for (std::size_t step = 0; step < steps; ++step) {
        std::int64_t offset = 0;
        std::memcpy(&offset, data + 9 * step, sizeof offset);
        const int direction = data[9 * step + 8] % 4;
        in.clear();
        const std::streamoff before = in.tellg();
        if (direction == 3) {
            in.seekg(std::streampos(static_cast<std::streamoff>(offset)));
        } else {
            in.seekg(static_cast<std::streamoff>(offset), direction == 0   ? std::ios_base::beg
                                                          : direction == 1 ? std::ios_base::cur
                                                                           : std::ios_base::end);
        }
        const std::streamoff at = in.fail() ? before : static_cast<std::streamoff>(in.tellg());
        if (at < 0 || static_cast<std::uint64_t>(at) > size) {
            std::abort();
        }
        in.clear();
        char bytes[4] = {};
        in.read(bytes, sizeof bytes);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got != std::min<std::size_t>(sizeof bytes, size - static_cast<std::size_t>(at)) ||
            (got > 0 && std::memcmp(bytes, data + at, got) != 0)) {
            std::abort();
        }
        const std::size_t left = size - static_cast<std::size_t>(at) - got;
        if (buffer.in_avail() != (left > 0 ? static_cast<std::streamsize>(left) : -1)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadMatrix(data, size);
    ReadStream(data, size);
    return 0;
}
