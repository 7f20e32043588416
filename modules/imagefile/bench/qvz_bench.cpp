// Container reading speed. A 640 x 480 16-bit image read from memory with the default settings (checksums
// checked) is copied once (into the block the buffer keeps) and its pixel part refers into that copy: its
// time is reported as a ratio to a memcpy of the same bytes (goal: at most 2). Image k of a 1,000-image
// sequence is found by following imageSize from header to header (and directly once the offset table is
// known), never by reading earlier images' indexes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <istream>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <vexo/memory_streams.h>

#include "side_by_side.h"

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CQVZfileFormat;

std::vector<char> ContainerImage(std::uint16_t width, std::uint16_t height, CFileFormat::FILEFORMAT_T mode,
                                 unsigned seed) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, 2);
    std::vector<char> block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(block.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 13 + seed);
    }
    const std::vector<char> record(2476, static_cast<char>(seed));
    CImageBuffer buffer;
    buffer.AllowRadiometricFormats(true);
    buffer.AllowFormat(mode, true);
    buffer.SetFileMode(mode);
    buffer.AddPart(QVZ_TAG_IR_PIXELS, 1, block.data(), static_cast<unsigned>(block.size()), 100,
                   VEXO::CResourceValue::COPY_REFERENCE);
    buffer.AddPart(QVZ_TAG_BASIC_IMAGE_DATA, 1, record.data(), static_cast<unsigned>(record.size()), 109,
                   VEXO::CResourceValue::COPY_REFERENCE);
    CQVZfileFormat writer;
    char* bytes = nullptr;
    unsigned size = 0;
    if (writer.WriteFile(buffer, &bytes, size) != VEXO::RES_OK) {
        return {};
    }
    std::vector<char> file(bytes, bytes + size);
    delete[] bytes;
    return file;
}

// The read as users get it (checksums on, the default) or without checksums, side by side with a memcpy of
// the same bytes.
void ReadFromMemory(benchmark::State& state, bool defaultSettings) {
    const std::vector<char> file = ContainerImage(640, 480, CFileFormat::FILEFORMAT_QVZ, 1);
    std::vector<char> target(file.size());
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS);
            if (!defaultSettings) {
                buffer.SetUseChecksums(false);
            }
            CQVZfileFormat reader;
            return reader.ReadFile(buffer, file.data(), static_cast<unsigned>(file.size()), 0) ==
                       VEXO::RES_OK &&
                   buffer.GetNumParts() >= 2;
        },
        [&] {
            std::memcpy(target.data(), file.data(), file.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_Read640x480FromMemory(benchmark::State& state) {
    ReadFromMemory(state, true);
}
void BM_Read640x480FromMemoryWithoutChecksums(benchmark::State& state) {
    ReadFromMemory(state, false);
}
BENCHMARK(BM_Read640x480FromMemory)->UseManualTime();
BENCHMARK(BM_Read640x480FromMemoryWithoutChecksums)->UseManualTime();

std::vector<char> Sequence(CFileFormat::FILEFORMAT_T mode, unsigned images) {
    std::vector<char> file;
    for (unsigned k = 0; k < images; ++k) {
        const std::vector<char> image = ContainerImage(16, 12, mode, k);
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

// A fresh buffer and format object per read: the image is found from scratch (count, then offset).
void SeekImage(benchmark::State& state, CFileFormat::FILEFORMAT_T mode) {
    static const std::vector<char> sized = Sequence(CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE, 1000);
    static const std::vector<char> plain = Sequence(CFileFormat::FILEFORMAT_QVZ, 1000);
    const std::vector<char>& file = mode == CFileFormat::FILEFORMAT_QVZ ? plain : sized;
    const auto index = static_cast<unsigned>(state.range(0));
    VEXO::CMemoryInputStreambuf memory(file.data(), file.data() + file.size());
    std::istream in(&memory);
    for (auto _ : state) {
        CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS);
        CQVZfileFormat reader;
        if (reader.ReadFile(buffer, in, index) != VEXO::RES_OK) {
            state.SkipWithError("read failed");
            break;
        }
    }
}

void BM_SeekImageSizedSequence(benchmark::State& state) {
    SeekImage(state, CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE);
}
void BM_SeekImagePlainSequence(benchmark::State& state) {
    SeekImage(state, CFileFormat::FILEFORMAT_QVZ);
}
BENCHMARK(BM_SeekImageSizedSequence)->Arg(0)->Arg(1)->Arg(500)->Arg(999);
BENCHMARK(BM_SeekImagePlainSequence)->Arg(0)->Arg(1)->Arg(500)->Arg(999);

// One buffer and format object reading image after image, as a player steps through a sequence file: the
// offset table is built once and each further image costs one read.
void BM_StepThroughSizedSequence(benchmark::State& state) {
    const std::vector<char> file = Sequence(CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE, 1000);
    VEXO::CMemoryInputStreambuf memory(file.data(), file.data() + file.size());
    std::istream in(&memory);
    CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS);
    CQVZfileFormat reader;
    unsigned index = 999;
    for (auto _ : state) {
        buffer.RemoveParts(true);
        if (reader.ReadFile(buffer, in, index) != VEXO::RES_OK) {
            state.SkipWithError("read failed");
            break;
        }
        index = index == 0 ? 999 : index - 1;
    }
}
BENCHMARK(BM_StepThroughSizedSequence);

}  // namespace
