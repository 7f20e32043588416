// Arbitrary bytes as a pixel block through the byte-order check and one transform: the first 4 bytes choose
// the transform and its parameters, the rest is the block. Target sizes stay small (at most 256 x 256, or a
// factor up to 5 of a block the input itself holds), so the fuzzer looks for faults rather than memory
// limits.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/pixel_transform.h>
#include <imagefile/super_resolution.h>
#include <vexo/resource_value.h>

namespace {

using VEXO::CResourceValue;

void Transform(std::uint8_t op, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::vector<char>& block) {
    const CResourceValue source(block.data(), static_cast<unsigned>(block.size()),
                                CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE, 100);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    switch (op % 6) {
        case 0: {
            double scale = 0;
            std::int32_t x = 0;
            std::int32_t y = 0;
            RescaleImage(source, 1u + a, 1u + b, out, &scale, &x, &y, static_cast<COLOR_SPACE_T>(c % 22));
            break;
        }
        case 1:
            CropImage(source, 1.0 + a / 16.0, 1.0 + b / 16.0, static_cast<int>(c) - 128,
                      static_cast<int>(a) - 128, out);
            break;
        case 2:
            CropImage(source, 1.0 + a / 16.0, 1.0 + b / 16.0, (static_cast<int>(c) - 128) / 200.0,
                      (static_cast<int>(a) - 128) / 200.0, out);
            break;
        case 3:
            RotateImage(source, (a & 1) != 0 ? 90.0 : -90.0, out);
            break;
        case 4:
            FlipImage(source, a % 4, out);
            break;
        default: {
            GEOMETRIC_INFO_T* frames[] = {reinterpret_cast<GEOMETRIC_INFO_T*>(block.data())};
            const std::uint64_t sizes[] = {block.size()};
            GEOMETRIC_INFO_T* result = nullptr;
            VEXO::CSuperResolution::RESULT_T state = 0;
            VEXO::CSuperResolution combiner;
            if (!block.empty() &&
                combiner.Create(frames, sizes, 1, 1.0 + a / 64.0, &result, state) == VEXO::RES_OK) {
                delete[] reinterpret_cast<char*>(result);
            }
            break;
        }
    }
    // Read back whatever was produced.
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (out.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) == VEXO::RES_OK &&
        size >= 32) {
        GEOMETRIC_INFO_T info{};
        VEXO::ReadGeometricInfo(bytes, size, info);
        volatile std::uint64_t sink = VEXO::PixelBlockBytes(info);
        (void)sink;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    std::vector<char> block(data + 4, data + size);
    const std::uint8_t op = data[0];
    VEXO::PixelBlockToHostOrder(block.data(), block.size(),
                                (op & 0x80) != 0 ? VEXO::PixelSwap::float32 : VEXO::PixelSwap::bySize);
    Transform(op, data[1], data[2], data[3], block);
    return 0;
}
