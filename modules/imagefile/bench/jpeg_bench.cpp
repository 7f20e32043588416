// Reading a radiometric JPEG (a 640 x 480 thermal container and a 1280 x 960 visual picture) against its
// baseline in the same binary: libjpeg-turbo decoding the same picture by itself plus the container read
// from memory. BM_RadiometricJpegRead runs both side by side and reports ours / baseline as "ratio".

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <imagefile/qvz/qvz_format.h>

#include "side_by_side.h"

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CJPEGfileFormat;
using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t kVisualWidth = 1280;
constexpr std::uint16_t kVisualHeight = 960;
constexpr std::uint16_t kIrWidth = 640;
constexpr std::uint16_t kIrHeight = 480;
constexpr std::uint32_t kReadFlags = CJPEGfileFormat::READ_DEFAULT | CJPEGfileFormat::READ_PICTURE_ALWAYS;

struct Fixture {
    Bytes file;       // the radiometric JPEG
    Bytes container;  // the container it carries

    Fixture() {
        CImageBuffer buffer;
        buffer.AllowFormat(CFileFormat::FILEFORMAT_JPEG, true);
        buffer.SetFileMode(CFileFormat::FILEFORMAT_JPEG);
        const GEOMETRIC_INFO_T irInfo = VEXO::MakeGeometricInfo(kIrWidth, kIrHeight, 2);
        std::vector<char> ir(VEXO::PixelBlockBytes(irInfo));
        std::memcpy(ir.data(), &irInfo, sizeof irInfo);
        for (std::size_t i = sizeof irInfo; i < ir.size(); i += 2) {
            const auto signal = static_cast<std::uint16_t>(8000 + (i * 37) % 4000);
            std::memcpy(&ir[i], &signal, 2);
        }
        buffer.AddPart(QVZ_TAG_IR_PIXELS, 1, ir.data(), static_cast<unsigned>(ir.size()), 100,
                       VEXO::CResourceValue::COPY_OWN);
        const std::vector<char> record(2476, 7);
        buffer.AddPart(QVZ_TAG_BASIC_IMAGE_DATA, 0, record.data(), static_cast<unsigned>(record.size()), 100,
                       VEXO::CResourceValue::COPY_OWN);
        const GEOMETRIC_INFO_T visualInfo = VEXO::MakeDecodedInfo(kVisualWidth, kVisualHeight);
        std::vector<char> visual(VEXO::PixelBlockBytes(visualInfo));
        std::memcpy(visual.data(), &visualInfo, sizeof visualInfo);
        for (std::size_t i = sizeof visualInfo; i < visual.size(); i += 3) {
            const std::size_t pixel = (i - sizeof visualInfo) / 3;
            const std::size_t x = pixel % kVisualWidth;
            const std::size_t y = pixel / kVisualWidth;
            visual[i] = static_cast<char>((x + y) / 6 + (x * y) % 7);
            visual[i + 1] = static_cast<char>(110 + x / 40);
            visual[i + 2] = static_cast<char>(150 - y / 40);
        }
        buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, visual.data(), static_cast<unsigned>(visual.size()),
                       80, VEXO::CResourceValue::COPY_OWN);
        char* block = nullptr;
        unsigned size = 0;
        if (buffer.WriteBuffer(&block, size) == VEXO::RES_OK) {
            file.assign(block, block + size);
        }
        delete[] block;
        VEXO::CQVZfileFormat writer;
        if (writer.WriteFile(buffer, &block, size) == VEXO::RES_OK) {
            container.assign(block, block + size);
        }
        delete[] block;
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

// Ours: the whole file through the JPEG reader, the picture decoded at its full size.
bool ReadRadiometric(const Fixture& fixture) {
    CImageBuffer buffer(kReadFlags);
    buffer.SetFileMode(CFileFormat::FILEFORMAT_JPEG);
    CJPEGfileFormat format;
    const VEXO::RESULT result = format.ReadFile(buffer, reinterpret_cast<const char*>(fixture.file.data()),
                                                static_cast<unsigned>(fixture.file.size()), 0);
    return result == VEXO::RES_OK && buffer.GetNumParts() > 3;
}

// Baseline: libjpeg-turbo decodes the same picture to YCbCr rows, and the container is read from memory.
bool ReadBaseline(const Fixture& fixture, std::vector<unsigned char>& pixels) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, fixture.file.data(), fixture.file.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_YCbCr;
    jpeg_start_decompress(&cinfo);
    pixels.resize(std::size_t{cinfo.output_width} * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &pixels[std::size_t{cinfo.output_scanline} * cinfo.output_width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS | CImageBuffer::READ_TAG_LIST);
    VEXO::CQVZfileFormat reader;
    return reader.ReadFile(buffer, reinterpret_cast<const char*>(fixture.container.data()),
                           static_cast<unsigned>(fixture.container.size()), 0) == VEXO::RES_OK;
}

// Both alternately, so that both see the same machine state; the goal is a ratio of at most 1.3.
void BM_RadiometricJpegRead(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    std::vector<unsigned char> pixels;
    tkv::bench::RunSideBySide(
        state, "ratio", 1, [&] { return ReadRadiometric(fixture); },
        [&] { return ReadBaseline(fixture, pixels); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.file.size()));
    state.counters["file_bytes"] = static_cast<double>(fixture.file.size());
}
BENCHMARK(BM_RadiometricJpegRead)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
