#pragma once
// The container assembly shared by the Mono16 builders: the walk over the camera's metadata container, the
// layout of the container around the pixels, and the big-endian header and entry writers the 14-bit builder
// uses as well.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/qvz/qvz_format.h>
#include <morva/span.h>
#include <qvz/camera_frame.h>

namespace morva::qvz::frame {

// Containers built in memory stay within signed 32-bit sizes, as those of the record builders.
inline constexpr std::uint64_t kMaxContainerSize = 0x7FFFFFFF;

// The geometry of a 16-bit frame: pixelSize 2, the size, the valid area the whole frame, all else 0. A side
// outside 1 to 65535 throws std::invalid_argument like setGeometricSize.
GEOMETRIC_INFO_T frameGeometry(int width, int height);

// What the walk over the metadata found (host order) and the container it leads to.
struct FramePlan {
    QvzFrameStatus status = QvzFrameStatus::ok;
    bool headerOnly = false;  // a failure that leaves the container header in the vector
    bool tooLarge = false;    // the container would exceed kMaxContainerSize
    bool swapped = false;     // the metadata is in the other byte order (header already swapped)
    tagVEXOFILEHEAD header{};
    tagVEXOFILEINDEX radiometry{};  // its offset is relative to the metadata
    tagVEXOFILEINDEX lastGps{};
    std::uint64_t gpsBytes = 0;  // the tag-43 blocks joined into one
    std::uint32_t entryCount = 0;
    std::uint64_t radiometryOffset = 0;
    std::uint64_t pixelBlockOffset = 0;
    std::uint64_t totalSize = 0;
};

// Walks the metadata for a frame of pixelBytes pixel bytes. Reads nothing outside the metadata: an index or a
// used block beyond it gives frameTooShort.
FramePlan planFrame(Bytes metadata, std::uint64_t pixelBytes);

// Writes the container of a plan whose status is ok, all but the pixel bytes, reusing the vector's storage;
// the offset the pixel bytes go to.
std::size_t layOutFrame(const FramePlan& plan, Bytes metadata, const GEOMETRIC_INFO_T& geometry,
                        std::uint16_t subTag, std::vector<std::uint8_t>& buffer);

// The vector of a failed plan: the container header alone, or empty (its storage kept).
void leaveFailedFrame(const FramePlan& plan, std::vector<std::uint8_t>& buffer);

// Plan, layout and pixel copy in one, for pixels that are already at hand. A container beyond
// kMaxContainerSize throws std::invalid_argument.
QvzFrameResult assembleFrame(Bytes metadata, const GEOMETRIC_INFO_T& geometry, std::uint16_t subTag,
                             Bytes pixels, std::vector<std::uint8_t> buffer);

// Header and entry written big-endian from host order; the header gets the magic as stored bytes.
void storeHeaderBigEndian(const tagVEXOFILEHEAD& header, std::uint8_t* at);
void storeEntryBigEndian(const tagVEXOFILEINDEX& entry, std::uint8_t* at);

// Whether a host-order header is of a container version readers know (100 or 101).
bool knownVersion(const tagVEXOFILEHEAD& header);

// Reads a value from any byte position.
template <typename T>
T loadAt(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace morva::qvz::frame
