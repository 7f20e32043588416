// Feeds arbitrary bytes to the adapter as the IR overlay part's record (header, geometry record, PNG file)
// and reads the sketch back. A picture that does not match its record may only throw std::system_error;
// one that is decoded must be of the record's size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include <formats/alpha/sysimg.h>
#include <imagefile/records/image_overlay_data.h>
#include <imagefile/system_image/system_image_part.h>

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    morva::formats::alpha::SysImg image;
    auto* overlay = image.getSystemImage()->GetPart(SYSIMG_IR_OVERLAY_DATA);
    VEXO::CResourceValue value(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                               VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE,
                               records::kImageOverlayRevision);
    if (overlay == nullptr ||
        overlay->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE) != VEXO::RES_OK) {
        return 0;
    }
    image.setSketchVisible(false, !image.isSketchVisible(false));
    try {
        if (const auto sketch = image.getSketchOverlay(false)) {
            _geometric_info_t geometry{};
            VEXO::ReadGeometricInfo(data + sizeof(IMAGE_OVERLAY_DATA_T), sizeof(geometry), geometry);
            if (sketch->getWidth() != geometry.imageWidth || sketch->getHeight() != geometry.imageHeight) {
                std::abort();
            }
        }
    } catch (const std::system_error&) {
    }
    return 0;
}
