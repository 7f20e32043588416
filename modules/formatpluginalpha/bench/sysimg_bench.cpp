// The system-image adapter at 640 x 480, side by side with the cheapest way to do the same work on the same
// bytes: the fast path of a live frame against a memcpy of the container (goal: ratio at most 3) and, for a
// JPEG-LS IR part, against CharLS decoding the part's stream directly (at most 1.1); a full load from memory
// against the image buffer reading the same bytes (at most 1.5); a store into a byte vector against a memcpy
// of the stored bytes (at most 3). The fast path's heap use per frame is counted by the operator new below.

#include <benchmark/benchmark.h>

#include <charls/charls.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include <formats/alpha/sysimg.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <qvz/qvz_simulator.h>

#include "side_by_side.h"

namespace {

std::atomic<std::int64_t> gAllocations{0};
std::atomic<std::int64_t> gAllocatedBytes{0};

void* countedNew(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gAllocatedBytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return countedNew(size);
}
void* operator new[](std::size_t size) {
    return countedNew(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using morva::span;
using morva::formats::alpha::SysImg;
using Bytes = std::vector<unsigned char>;

constexpr morva::Size kSize{640, 480};
constexpr std::uint16_t kIrTag = QVZ_TAG_IR_PIXELS;

// A simulated camera frame: little-endian container with IR, visual, basic and fusion parts.
Bytes simulatorFrame() {
    morva::qvz::QVZSimulator simulator(true);
    simulator.create(kSize, kSize);
    simulator.updateNextFrame();
    const auto data = simulator.getQVZData();
    return {data.begin(), data.end()};
}

struct IndexEntry {
    std::uint16_t subTag = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The index entry of a main tag in a little-endian container (header 64 bytes, entries 32).
IndexEntry entryOf(const Bytes& frame, std::uint16_t mainTag) {
    std::uint32_t count = 0;
    std::memcpy(&count, frame.data() + 28, sizeof(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* entry = frame.data() + 64 + 32 * std::size_t{i};
        std::uint16_t tag = 0;
        std::memcpy(&tag, entry, sizeof(tag));
        if (tag == mainTag) {
            IndexEntry found;
            std::memcpy(&found.subTag, entry + 2, sizeof(found.subTag));
            std::memcpy(&found.offset, entry + 12, sizeof(found.offset));
            std::memcpy(&found.size, entry + 16, sizeof(found.size));
            return found;
        }
    }
    return {};
}

// The buffer written back as a little-endian container, as a camera sends it.
Bytes writeContainer(const VEXO::CImageBuffer& buffer) {
    VEXO::CQVZfileFormat writer;
    writer.SetWriteLittleEndian(true);
    char* block = nullptr;
    unsigned size = 0;
    if (writer.WriteFile(buffer, &block, size) != VEXO::RES_OK) {
        return {};
    }
    Bytes bytes(block, block + size);
    delete[] block;
    return bytes;
}

// The simulated frame with its IR part as JPEG-LS (sub tag 4). Sensor noise on the ramp gives the codec the
// work of a real scene instead of a nearly constant stream.
Bytes jpegLsFrame() {
    auto frame = simulatorFrame();
    const auto ir = entryOf(frame, kIrTag);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (std::size_t at = ir.offset + sizeof(_geometric_info_t); at + 2 <= ir.offset + ir.size; at += 2) {
        std::uint16_t value = 0;
        std::memcpy(&value, frame.data() + at, sizeof(value));
        value = static_cast<std::uint16_t>(value + 64 + static_cast<int>(noise(random)));
        std::memcpy(frame.data() + at, &value, sizeof(value));
    }
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    VEXO::CImageBuffer scratch;
    VEXO::CJPEGLScompress codec;
    unsigned char* coded = nullptr;
    unsigned length = ir.size;
    if (buffer.ReadBuffer(reinterpret_cast<const char*>(frame.data()), static_cast<unsigned>(frame.size())) !=
            VEXO::RES_OK ||
        codec.CompressPixels(&coded, &length, frame.data() + ir.offset, kSize.width, kSize.height, scratch,
                             false) != VEXO::RES_OK) {
        return {};
    }
    const std::unique_ptr<unsigned char[]> owned(coded);
    buffer.RemovePart(QVZ_TAG_IR_PIXELS);
    if (buffer.AddPart(QVZ_TAG_IR_PIXELS, 4, reinterpret_cast<const char*>(coded), length, 100,
                       VEXO::CResourceValue::COPY_OWN) != VEXO::RES_OK) {
        return {};
    }
    auto bytes = writeContainer(buffer);
    return entryOf(bytes, kIrTag).subTag == 4 ? bytes : Bytes{};
}

// Heap blocks and bytes per call of f, over a few calls after a first one that reaches the steady state; the
// bytes also in units of the IR part's size (the budget is 1: the buffer's copy of the IR part).
template <typename F>
void countAllocations(benchmark::State& state, std::uint32_t irBytes, F&& f) {
    constexpr int kCalls = 8;
    (void)f();
    const auto blocks = gAllocations.load();
    const auto bytes = gAllocatedBytes.load();
    for (int i = 0; i < kCalls; ++i) {
        (void)f();
    }
    const double perCall = static_cast<double>(gAllocatedBytes.load() - bytes) / kCalls;
    state.counters["allocs_per_call"] = static_cast<double>(gAllocations.load() - blocks) / kCalls;
    state.counters["alloc_bytes_per_call"] = perCall;
    state.counters["alloc_in_ir_parts"] = perCall / irBytes;
}

void SysImgFastLoad(benchmark::State& state) {
    const auto frame = simulatorFrame();
    Bytes copy(frame.size());
    SysImg image;
    const auto load = [&] { return !image.loadQvzFast(span<const unsigned char>(frame)); };
    tkv::bench::RunSideBySide(state, "ratio_to_memcpy", 1, load, [&] {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        return true;
    });
    countAllocations(state, entryOf(frame, kIrTag).size, load);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(SysImgFastLoad)->Unit(benchmark::kMicrosecond)->UseManualTime();

void SysImgFastLoadJpegLs(benchmark::State& state) {
    const auto frame = jpegLsFrame();
    if (frame.empty()) {
        state.SkipWithError("no JPEG-LS frame");
        return;
    }
    const auto ir = entryOf(frame, kIrTag);
    const auto* stream = frame.data() + ir.offset + sizeof(_geometric_info_t);
    const auto streamSize = ir.size - sizeof(_geometric_info_t);
    Bytes pixels(std::size_t{kSize.width} * kSize.height * 2);
    SysImg image;
    const auto load = [&] { return !image.loadQvzFast(span<const unsigned char>(frame)); };
    tkv::bench::RunSideBySide(state, "ratio_vs_charls", 1, load, [&] {
        try {
            charls::jpegls_decoder decoder(stream, streamSize, true);
            decoder.decode(pixels.data(), pixels.size());
        } catch (const charls::jpegls_error&) {
            return false;
        }
        benchmark::DoNotOptimize(pixels.data());
        return true;
    });
    countAllocations(state, static_cast<std::uint32_t>(pixels.size() + sizeof(_geometric_info_t)), load);
}
BENCHMARK(SysImgFastLoadJpegLs)->Unit(benchmark::kMillisecond)->UseManualTime();

void SysImgLoadFromMemory(benchmark::State& state) {
    const auto frame = simulatorFrame();
    SysImg image;
    tkv::bench::RunSideBySide(
        state, "ratio_to_read_buffer", 1,
        [&] { return !image.loadImage(span<const unsigned char>(frame), true); },
        [&] {
            VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
            return buffer.ReadBuffer(reinterpret_cast<const char*>(frame.data()),
                                     static_cast<unsigned>(frame.size())) == VEXO::RES_OK;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(SysImgLoadFromMemory)->Unit(benchmark::kMicrosecond)->UseManualTime();

void SysImgStoreToBytes(benchmark::State& state) {
    const auto frame = simulatorFrame();
    SysImg image;
    if (image.loadImage(span<const unsigned char>(frame), true)) {
        state.SkipWithError("the fixture did not load");
        return;
    }
    std::vector<char> stored;
    if (image.storeImage(stored, nullptr, morva::image::FileFormat::qvz)) {
        state.SkipWithError("the fixture did not store");
        return;
    }
    const auto expected = stored.size();
    std::vector<char> copy(expected);
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            return !image.storeImage(stored, nullptr, morva::image::FileFormat::qvz) &&
                   stored.size() == expected;
        },
        [&] {
            std::memcpy(copy.data(), stored.data(), stored.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expected));
}
BENCHMARK(SysImgStoreToBytes)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
