// The JPEG carrier's sources and destinations side by side with libjpeg-turbo's own memory managers on the
// same 640 x 480 picture ("ratio_vs_libjpeg"). Also the absolute cost of one EXIF segment, which has no
// baseline here.

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <imagefile/exif_writer.h>
#include <imagefile/jpeg_managers.h>

#include "side_by_side.h"

namespace {

using namespace VEXO;

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;

enum class Dest { Library, Vexo };
enum class Source { LibraryMemory, VexoMemory, VexoStream };

// Encodes the test picture; returns its size (0 on a library error).
unsigned long Encode(Dest kind, std::vector<unsigned char>* copy) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    JPEG_JUMP_CONTEXT_T context{};
    cinfo.err = vexo_jpeg_std_error(&err);
    cinfo.client_data = &context;
    unsigned char* libraryBlock = nullptr;
    unsigned long librarySize = 0;
    auto* allocation = new unsigned char[kWidth * kHeight * 3 / 10];
    unsigned char* block = allocation;
    int counter = 0;
    if (setjmp(context.jump)) {
        delete[] block;
        std::free(libraryBlock);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    if (kind == Dest::Library) {
        jpeg_mem_dest(&cinfo, &libraryBlock, &librarySize);
    } else {
        vexo_jpeg_memory_dest(&cinfo, &block, kWidth * kHeight * 3 / 10, &counter, 0);
    }
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, kWidth * 3, 1);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth * 3; ++x) {
            row[0][x] = static_cast<JSAMPLE>(x / 3 + y);
        }
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const unsigned long size = kind == Dest::Library ? librarySize : static_cast<unsigned long>(counter);
    if (copy != nullptr) {
        const unsigned char* bytes = kind == Dest::Library ? libraryBlock : block;
        copy->assign(bytes, bytes + size);
    }
    delete[] block;
    std::free(libraryBlock);
    return size;
}

unsigned Decode(Source kind, const std::vector<unsigned char>& jpeg, std::istream* stream) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    JPEG_JUMP_CONTEXT_T context{};
    cinfo.err = vexo_jpeg_std_error(&err);
    cinfo.client_data = &context;
    if (setjmp(context.jump)) {
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    if (kind == Source::LibraryMemory) {
        jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    } else if (kind == Source::VexoMemory) {
        vexo_jpeg_memory_src(&cinfo, jpeg.data(), jpeg.size());
    } else {
        vexo_jpeg_stdio_src(&cinfo, stream);
    }
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, row, 1);
    }
    const unsigned rows = cinfo.output_scanline;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rows;
}

void BM_EncodeVexoMemoryDest(benchmark::State& state) {
    tkv::bench::RunSideBySide(
        state, "ratio_vs_libjpeg", 1, [] { return Encode(Dest::Vexo, nullptr) > 0; },
        [] { return Encode(Dest::Library, nullptr) > 0; });
}
BENCHMARK(BM_EncodeVexoMemoryDest)->UseManualTime();

const std::vector<unsigned char>& TestJpeg() {
    static const std::vector<unsigned char> jpeg = [] {
        std::vector<unsigned char> bytes;
        Encode(Dest::Vexo, &bytes);
        return bytes;
    }();
    return jpeg;
}

// The picture decoded through one of our sources against libjpeg-turbo's memory source.
void RunDecode(benchmark::State& state, Source ours) {
    const std::vector<unsigned char>& jpeg = TestJpeg();
    const std::string bytes(jpeg.begin(), jpeg.end());
    tkv::bench::RunSideBySide(
        state, "ratio_vs_libjpeg", 1,
        [&] {
            std::istringstream stream(bytes);
            return Decode(ours, jpeg, &stream) == kHeight;
        },
        [&] { return Decode(Source::LibraryMemory, jpeg, nullptr) == kHeight; });
}

void BM_DecodeVexoMemorySource(benchmark::State& state) {
    RunDecode(state, Source::VexoMemory);
}
BENCHMARK(BM_DecodeVexoMemorySource)->UseManualTime();

// The stream source includes making the istringstream, as a caller reading from a stream would.
void BM_DecodeVexoStreamSource(benchmark::State& state) {
    RunDecode(state, Source::VexoStream);
}
BENCHMARK(BM_DecodeVexoStreamSource)->UseManualTime();

void BM_BuildExifSegment(benchmark::State& state) {
    _exif_data_t record{};
    std::memcpy(record.model, "VX-640", 7);
    std::memcpy(record.dateTime, "2021:06:30 12:34:56", 20);
    record.gps.gpsValid = 1;
    record.makerDataSize = 1024;
    const std::vector<unsigned char> thumbnail(3000, 0x5A);
    EXIF_WRITE_INPUT_T input;
    input.software = "Common_fileformat";
    input.thumbnail = thumbnail.data();
    input.thumbnailLength = thumbnail.size();
    std::vector<std::uint8_t> segment;
    for (auto _ : state) {
        if (BuildExifSegment(record, input, segment) != RES_OK || segment.empty()) {
            state.SkipWithError("BuildExifSegment failed");
            break;
        }
        benchmark::DoNotOptimize(segment.data());
    }
}
BENCHMARK(BM_BuildExifSegment);

}  // namespace
