// Feeds arbitrary camera frames to the four container builders. Input: a kind byte, width - 1 and height - 1
// (one byte each), for the 14-bit builder 33 bytes of settings, then the frame.
//
//   kind % 6: 0 Mono16 uncompressed, 1 compressed kept, 2 compressed decoded, 3 compressed with an unknown
//             compression, 4 Mono14, 5 Zolk.
//
// Whatever the frame holds: no read outside it, only the documented exceptions, and on success a container
// that the container reader accepts, whose pixel block is the frame's pixels, and that comes out the same
// when the builder writes it over a vector of garbage.

#include <qvz/mono16_frame.h>

#include <charls/charls.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <imagefile/qvz/qvz_format.h>

namespace {

using morva::qvz::QvzFrameResult;
using morva::qvz::QvzFrameStatus;

constexpr std::size_t kSettingsBytes = 33;
constexpr std::uint32_t kMaxDecodedPixels = 1u << 20;  // keeps a tiny stream from asking for gigabytes

template <typename T>
T take(const std::uint8_t*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

morva::qvz::CalibrationSettings settingsFrom(const std::uint8_t* at) {
    morva::qvz::CalibrationSettings settings;
    const std::uint8_t flags = take<std::uint8_t>(at);
    settings.calculateGain = (flags & 1) != 0;
    settings.gainMode = (flags & 2) != 0 ? 1 : 0;
    settings.calculateLevelSpan = (flags & 4) != 0;
    settings.R = take<float>(at);
    settings.B = take<float>(at);
    settings.F = take<float>(at);
    settings.O = take<float>(at);
    settings.J1 = take<float>(at);
    settings.Rthg = take<float>(at);
    settings.reflectedTemperature = take<float>(at);
    settings.level = take<std::int32_t>(at);
    return settings;
}

// Streams whose header announces a huge picture are left out: decoding them is legal but slow.
bool tooLargeToDecode(morva::Bytes frame) {
    if (frame.size() < 4) {
        return false;
    }
    const std::uint32_t length = (std::uint32_t{frame[0]} << 24) | (std::uint32_t{frame[1]} << 16) |
                                 (std::uint32_t{frame[2]} << 8) | frame[3];
    if (length > frame.size() - 4) {
        return false;
    }
    charls::jpegls_decoder decoder;
    try {
        decoder.source(frame.data() + 4, length);
        decoder.read_header();
        const charls::frame_info info = decoder.frame_info();
        return std::uint64_t{info.width} * info.height > kMaxDecodedPixels;
    } catch (const charls::jpegls_error&) {
        return false;
    }
}

void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

// The reader accepts the container; an uncompressed pixel block is the expected geometry and pixels.
void checkContainer(const std::vector<std::uint8_t>& container, morva::Bytes pixels) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    VEXO::CQVZfileFormat reader;
    check(reader.ReadFile(buffer, reinterpret_cast<const char*>(container.data()),
                          static_cast<unsigned>(container.size()), 0) == VEXO::RES_OK);
    if (pixels.empty()) {
        return;
    }
    VEXO::CResourceValue* value = nullptr;
    check(buffer.GetPartValue(QVZ_TAG_IR_PIXELS, value) == VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    check(value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) ==
          VEXO::RES_OK);
    check(size == pixels.size() + VEXO::kGeometricInfoSize);
    GEOMETRIC_INFO_T geometry;
    std::memcpy(&geometry, bytes, sizeof geometry);
    check(VEXO::CheckPixelBlockAtLeast(geometry, size) == VEXO::RES_OK);
    check(std::memcmp(bytes + VEXO::kGeometricInfoSize, pixels.data(), pixels.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const int kind = data[0] % 6;
    const int width = 1 + data[1];
    const int height = 1 + data[2];
    morva::Bytes rest(data + 3, size - 3);
    morva::qvz::CalibrationSettings settings;
    if (kind == 4) {
        if (rest.size() < kSettingsBytes) {
            return 0;
        }
        settings = settingsFrom(rest.data());
        rest = rest.subspan(kSettingsBytes);
    }
    const morva::Bytes frame = rest;
    if (kind == 2 && tooLargeToDecode(frame)) {
        return 0;
    }

    const auto build = [&](std::vector<std::uint8_t> previous) -> QvzFrameResult {
        using namespace morva::qvz;
        switch (kind) {
            case 0:
                return createQvzFromMono16Uncompressed(frame, width, height, std::move(previous));
            case 1:
                return createQvzFromMono16Compressed(frame, Compression::keep, std::move(previous));
            case 2:
                return createQvzFromMono16Compressed(frame, Compression::decompress, std::move(previous));
            case 3:
                return createQvzFromMono16Compressed(frame, static_cast<Compression>(7), std::move(previous));
            case 4: {
                CalibrationSettings copy = settings;
                return createQvzFromMono14Uncompressed(frame, width, height, copy, std::move(previous));
            }
            default:
                return createQvzFromZolkFrame(frame, width, height, std::move(previous));
        }
    };

    QvzFrameResult result;
    try {
        result = build({});
    } catch (const std::invalid_argument&) {
        return 0;  // a Mono16 frame shorter than its pixels, or an unknown compression
    }
    if (result.status != QvzFrameStatus::ok) {
        check(result.data.empty() || result.data.size() == VEXO::QVZ_HEADER_SIZE);
        return 0;
    }

    const std::size_t pixelBytes = static_cast<std::size_t>(width) * height * 2;
    switch (kind) {
        case 0:
        case 5:
            checkContainer(result.data, frame.first(pixelBytes));
            break;
        case 4:
            checkContainer(result.data, frame);
            break;
        default:
            checkContainer(result.data, {});
            break;
    }
    // The 14-bit builder stamps the time, so only the others are compared byte for byte.
    if (kind != 4) {
        const QvzFrameResult again = build(std::vector<std::uint8_t>(result.data.size(), 0xA5));
        check(again.status == QvzFrameStatus::ok && again.data == result.data);
    }
    return 0;
}
