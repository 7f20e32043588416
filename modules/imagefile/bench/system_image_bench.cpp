// A 640 x 480 container (basic image data and a 16-bit pixel block under tag 1) read, recalled into a
// standalone system image and extracted again, against reading the container alone (goal: at most 1.5x).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>

#include "side_by_side.h"

namespace {

std::vector<char> Container() {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(640, 480, 2);
    std::vector<char> pixels(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(pixels.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < pixels.size(); ++i) {
        pixels[i] = static_cast<char>(i * 13);
    }
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = info;
    VEXO::CImageBuffer buffer;
    buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(32), 1, reinterpret_cast<const char*>(&record), sizeof record,
                   records::kBasicImageDataRevision, VEXO::CResourceValue::COPY_OWN);
    buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(1), 1, pixels.data(), static_cast<unsigned>(pixels.size()),
                   100, VEXO::CResourceValue::COPY_OWN);
    VEXO::CQVZfileFormat writer;
    char* bytes = nullptr;
    unsigned size = 0;
    if (writer.WriteFile(buffer, &bytes, size) != VEXO::RES_OK) {
        return {};
    }
    std::vector<char> file(bytes, bytes + size);
    delete[] bytes;
    return file;
}

constexpr std::uint32_t kReadFlags = VEXO::CImageBuffer::READ_LOAD_PARTS | VEXO::CImageBuffer::READ_TAG_LIST;

void BM_SystemImageRecallAndExtract(benchmark::State& state) {
    const std::vector<char> file = Container();
    CSystemImageContainerTreeless images;
    if (file.empty() || images.InitStandalone({}) != VEXO::RES_OK) {
        state.SkipWithError("set-up failed");
        return;
    }
    const auto size = static_cast<unsigned>(file.size());
    tkv::bench::RunSideBySide(
        state, "ratio_to_read", 1,
        [&] {
            VEXO::CImageBuffer buffer(kReadFlags);
            VEXO::CImageBuffer out;
            return buffer.ReadBuffer(file.data(), size) == VEXO::RES_OK &&
                   images.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, false) == VEXO::RES_OK &&
                   images.GetCurrentSysimg()->ExtractToBuffer(out, EXTRACT_RADIOMETRIC, 0) == VEXO::RES_OK &&
                   out.GetNumParts() != 0;
        },
        [&] {
            VEXO::CImageBuffer buffer(kReadFlags);
            return buffer.ReadBuffer(file.data(), size) == VEXO::RES_OK;
        });
}
BENCHMARK(BM_SystemImageRecallAndExtract)->UseManualTime();

}  // namespace
