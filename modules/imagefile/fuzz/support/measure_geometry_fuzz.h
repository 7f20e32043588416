#pragma once
// Fuzzing entry for the measurement shapes: bytes are a sequence of operations on one spot and one isotherm
// bound to a small image (64 x 48, 16-bit pixels) read from a container once. Every operation's refusal is a
// code; the entry aborts when a shape breaks its own guarantees (a spot read outside the valid area, a
// refused position that still moved it). Returns 0 always, as libFuzzer expects.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vexo/result_codes.h>

#include "measure_image.h"

namespace measure_fuzz {

constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;

// One opcode byte, then its fields (little-endian); a short tail ends the sequence.
enum Op : std::uint8_t {
    kSetPos16 = 0,      // int16 x, int16 y
    kSetPos32 = 1,      // int32 x, int32 y (CMSpot::kKeep keeps a coordinate)
    kRotate = 2,        // int32 angle
    kFlip = 3,          // int32 flip
    kCrop = 4,          // int16 left, top, right, bottom
    kRescale = 5,       // float factor (raw bits), int32 dx, int32 dy
    kEvaluate = 6,      // no fields: PreCalc, FinalCalc, CommitResult of both shapes, results read
    kSetIsotherm = 7,   // uint8 type, attr, colour, publish; int32 high, low
    kSetIsothermT = 8,  // uint8 type, attr, colour, publish; float high, low (raw bits)
    kSetActive = 9,     // uint8 bits: 1 spot active, 2 isotherm active
    kSetDefault = 10,   // no fields
    kMirror = 11,       // int32 x, int32 y written to the mirror nodes, then SyncContent
    kCopy = 12,         // no fields: the spot's copy is evaluated in its stead once
    kCalcMask = 13,     // uint16 spot mask, uint16 isotherm mask
    kOps = 14,
};

// Little-endian fields from the input; a read past the end leaves the reader exhausted.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool Ok() const { return mOk; }
    bool AtEnd() const { return mPos >= mSize; }
    std::size_t Left() const { return mSize - mPos; }
    std::uint32_t Bits(std::size_t bytes) {
        if (mSize - mPos < bytes) {
            mOk = false;
            mPos = mSize;
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value |= static_cast<std::uint32_t>(mData[mPos + i]) << (8 * i);
        }
        mPos += bytes;
        return value;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Bits(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Bits(2)); }
    int I16() { return static_cast<std::int16_t>(Bits(2)); }
    int I32() { return static_cast<std::int32_t>(Bits(4)); }
    float F32() {
        const std::uint32_t bits = Bits(4);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
    bool mOk = true;
};

// Aborts, as a fuzz target's finding, when a guarantee does not hold.
inline void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

int FuzzMeasureGeometry(const std::uint8_t* data, std::size_t size);

}  // namespace measure_fuzz
