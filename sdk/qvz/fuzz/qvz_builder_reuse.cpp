// Hands the container builder a previous frame buffer that arbitrary bytes have changed. The first bytes
// choose the frame (IR and visual size, which blocks, and whether the visual pixels are given or kept from
// the buffer); the rest are XORed over the previous frame from its start, where its header, index and pixel
// geometry lie. Whatever the buffer held, the new frame must be a container of the chosen layout that the
// container reader accepts, and nothing may be read or written outside the buffer.

#include <qvz/qvz_builder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <filter_chain/cpu_buffer.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <imagefile/qvz/qvz_format.h>

namespace {

// Host pixels of one value, presented without copying.
class FilledPixels : public morva::filterChain::CPUBuffer {
public:
    FilledPixels(int width, int height, int bytesPerPixel, std::uint8_t value)
        : bytes_(static_cast<std::size_t>(width) * height * bytesPerPixel, value) {
        attach(
            static_cast<const void*>(bytes_.data()), width * bytesPerPixel, width, height,
            bytesPerPixel == 3 ? morva::filterChain::PixelType::u8c3 : morva::filterChain::PixelType::u16c1);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const int irWidth = 1 + data[0] % 16;
    const int irHeight = 1 + data[1] % 16;
    const bool withVisual = (data[2] & 1) != 0;
    const int visualSide = 1 + (data[2] >> 1) % 8;
    const bool withBasic = (data[3] & 1) != 0;
    const bool withFusion = (data[3] & 2) != 0;
    const bool withIr = (data[3] & 4) == 0;
    const bool visualKept = (data[3] & 8) != 0;  // a visual block whose pixels stay what the buffer held

    const FilledPixels ir(irWidth, irHeight, 2, 0x11);
    const FilledPixels visual(visualSide, visualSide, 3, 0x22);
    BASIC_IMAGE_DATA_T basic;
    std::memset(&basic, 0x33, sizeof basic);
    FUSION_DATA_T fusion;
    std::memset(&fusion, 0x44, sizeof fusion);
    const auto build = [&](std::vector<std::uint8_t> previous) {
        if (visualKept) {
            return morva::qvz::createQvz("fuzz", withIr ? &ir : nullptr, visual.getSize(),
                                         withBasic ? &basic : nullptr, withFusion ? &fusion : nullptr,
                                         std::move(previous));
        }
        return morva::qvz::createQvz("fuzz", withIr ? &ir : nullptr, withVisual ? &visual : nullptr,
                                     withBasic ? &basic : nullptr, withFusion ? &fusion : nullptr,
                                     std::move(previous));
    };

    const std::vector<std::uint8_t> clean = build({});
    std::vector<std::uint8_t> changed = clean;
    for (std::size_t i = 4; i < size && i - 4 < changed.size(); ++i) {
        changed[i - 4] ^= data[i];
    }
    const std::vector<std::uint8_t> frame = build(std::move(changed));
    if (frame.size() != clean.size()) {
        std::abort();
    }
    // The index and the blocks are those of a fresh frame, apart from frame counters.
    if (std::memcmp(frame.data() + 64, clean.data() + 64, 128) != 0) {
        std::abort();
    }
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    VEXO::CQVZfileFormat reader;
    if (reader.ReadFile(buffer, reinterpret_cast<const char*>(frame.data()),
                        static_cast<unsigned>(frame.size()), 0) != VEXO::RES_OK) {
        std::abort();
    }
    return 0;
}
