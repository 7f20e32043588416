// Building the container image of a 640 x 480 16-bit camera frame with the previous frame's vector handed
// back in: one copy of the pixels, no allocation. Reported as a ratio to a memcpy of the frame measured in
// the same loop, with the allocations counted per frame. The JPEG-LS frame is set against CharLS decoding
// the same stream on its own.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <charls/charls.h>

#include <imagefile/qvz/qvz_format.h>
#include <imagefile/records/basic_image_data.h>
#include <qvz/mono16_frame.h>
#include <qvz/record_helpers.h>

#include "side_by_side.h"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// Counts every allocation of the benchmark binary. GCC takes malloc and free behind a replaced new and delete
// for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<std::uint8_t> pixels() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kWidth) * kHeight * 2);
    for (std::size_t i = 0; i < bytes.size() / 2; ++i) {
        const auto value = static_cast<std::uint16_t>(8000 + (i * 13) % 3000);
        std::memcpy(bytes.data() + 2 * i, &value, 2);
    }
    return bytes;
}

// A little-endian metadata container with one radiometric header; its record starts at byte 128.
std::vector<std::uint8_t> metadata() {
    std::vector<std::uint8_t> bytes(128 + sizeof(BASIC_IMAGE_DATA_T), 0);
    tagVEXOFILEHEAD header{};
    header.version = 101;
    header.indexOffset = 64;
    header.indexEntries = 2;
    header.swapIndicator = 1;
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data(), "QVZ\0", 4);
    tagVEXOFILEINDEX entry{};
    entry.mainTag = QVZ_TAG_BASIC_IMAGE_DATA;
    entry.version = 116;
    entry.dataOffset = 128;
    entry.dataSize = sizeof(BASIC_IMAGE_DATA_T);
    std::memcpy(bytes.data() + 64, &entry, sizeof entry);
    BASIC_IMAGE_DATA_T record{};
    record.adjustParams.ipixOverflow = 16383;
    record.distrData.errStatus = 2;
    std::memcpy(bytes.data() + 128, &record, sizeof record);
    return bytes;
}

std::vector<std::uint8_t> join(const std::vector<std::uint8_t>& a, std::size_t gap,
                               const std::vector<std::uint8_t>& b) {
    std::vector<std::uint8_t> joined(a);
    joined.resize(a.size() + gap, 0);
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Times the builder against a memcpy of the frame's pixels, frame by frame.
template <typename Build>
void runAgainstMemcpy(benchmark::State& state, const std::vector<std::uint8_t>& frame, std::size_t pixelBytes,
                      Build build) {
    morva::qvz::QvzFrameResult result = build(std::vector<std::uint8_t>{});
    if (result.status != morva::qvz::QvzFrameStatus::ok) {
        state.SkipWithError("the frame gives no image");
        return;
    }
    std::vector<std::uint8_t> copy(pixelBytes);
    std::uint64_t frameAllocations = 0;
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            const std::uint64_t before = allocations.load(std::memory_order_relaxed);
            result = build(std::move(result.data));
            benchmark::DoNotOptimize(result.data.data());
            frameAllocations += allocations.load(std::memory_order_relaxed) - before;
            return result.status == morva::qvz::QvzFrameStatus::ok;
        },
        [&] {
            std::memcpy(copy.data(), frame.data(), pixelBytes);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixelBytes));
    state.counters["allocations_per_frame"] =
        static_cast<double>(frameAllocations) /
        static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void BM_Mono16UncompressedReusingTheVector(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = join(pixels(), 32, metadata());
    runAgainstMemcpy(state, frame, pixels().size(), [&](std::vector<std::uint8_t> previous) {
        return morva::qvz::createQvzFromMono16Uncompressed(frame, kWidth, kHeight, std::move(previous));
    });
}
BENCHMARK(BM_Mono16UncompressedReusingTheVector)->UseManualTime();

void BM_ZolkFrameReusingTheVector(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = join(pixels(), 0, metadata());
    runAgainstMemcpy(state, frame, pixels().size(), [&](std::vector<std::uint8_t> previous) {
        return morva::qvz::createQvzFromZolkFrame(frame, kWidth, kHeight, std::move(previous));
    });
}
BENCHMARK(BM_ZolkFrameReusingTheVector)->UseManualTime();

void BM_Mono16UncompressedFirstFrame(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = join(pixels(), 32, metadata());
    for (auto _ : state) {
        const morva::qvz::QvzFrameResult result =
            morva::qvz::createQvzFromMono16Uncompressed(frame, kWidth, kHeight, {});
        if (result.status != morva::qvz::QvzFrameStatus::ok) {
            state.SkipWithError("the frame gives no image");
            break;
        }
        benchmark::DoNotOptimize(result.data.data());
    }
}
BENCHMARK(BM_Mono16UncompressedFirstFrame);

// The JPEG-LS frame decoded into the container against CharLS decoding the stream alone.
void BM_Mono16CompressedDecoded(benchmark::State& state) {
    const std::vector<std::uint8_t> source = pixels();
    const std::vector<std::uint8_t> stream = charls::jpegls_encoder::encode(
        source,
        charls::frame_info{static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight), 16, 1});
    std::vector<std::uint8_t> frame = {
        static_cast<std::uint8_t>(stream.size() >> 24), static_cast<std::uint8_t>(stream.size() >> 16),
        static_cast<std::uint8_t>(stream.size() >> 8), static_cast<std::uint8_t>(stream.size())};
    frame.insert(frame.end(), stream.begin(), stream.end());
    frame = join(frame, 0, metadata());

    morva::qvz::QvzFrameResult result;
    std::vector<std::uint8_t> decoded(source.size());
    tkv::bench::RunSideBySide(
        state, "ratio_to_charls", 1,
        [&] {
            result = morva::qvz::createQvzFromMono16Compressed(frame, morva::qvz::Compression::decompress,
                                                               std::move(result.data));
            benchmark::DoNotOptimize(result.data.data());
            return result.status == morva::qvz::QvzFrameStatus::ok;
        },
        [&] {
            try {
                charls::jpegls_decoder::decode(stream, decoded);
            } catch (const charls::jpegls_error&) {
                return false;
            }
            benchmark::DoNotOptimize(decoded.data());
            return true;
        });
}
BENCHMARK(BM_Mono16CompressedDecoded)->UseManualTime();

}  // namespace
