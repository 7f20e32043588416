#pragma once
// Fuzzing entry for the line and the polyline: bytes are a sequence of operations on one line and one
// polyline bound to a small image (32 x 24, 16-bit pixels inside the calibrated range) read from a container
// once. Geometry arrives by SetPos, SetPointsData, the shapes' nodes, a mirror subtree and the transforms;
// the entry aborts when an accepted change leaves the geometry outside its frame, a profile's size differs
// from the pixels its walk visits, or a sample or result lies outside the image's raw range. Returns 0
// always, as libFuzzer expects.

#include <cstddef>
#include <cstdint>

namespace measure_fuzz {

constexpr int kPolyImageWidth = 32;
constexpr int kPolyImageHeight = 24;
// The raw range of the image's pixels.
constexpr std::uint16_t kPolyMinSignal = 400;
constexpr std::uint16_t kPolyMaxSignal = 1299;

// One opcode byte, then its fields (little-endian); a short tail ends the sequence.
enum PolyOp : std::uint8_t {
    kLinePos16 = 0,      // int16 x1, y1, x2, y2, uint16 cursor (CMLine::kKeep needs kLinePos32)
    kLinePos32 = 1,      // int32 x1, y1, x2, y2, cursor
    kPoints = 2,         // uint16 count, then count 4-byte point records (int16 x, y): SetPointsData
    kPointsNode = 3,     // as kPoints, written to the polyline's "points" node
    kCrafted = 4,        // uint8 kind, int16 x, y: a generated point list (see CraftedKind), both ways
    kCursor = 5,         // uint32 cursor: the polyline's SetCurPos and its "curPos" node
    kLineNode = 6,       // uint8 node ("x1", "y1", "x2", "y2", "curPos", "linePos"), int32 value
    kPolyRotate = 7,     // int32 angle, both shapes
    kPolyFlip = 8,       // int32 flip, both shapes
    kPolyCrop = 9,       // int32 left, top, right, bottom, both shapes
    kPolyRescale = 10,   // float factor (raw bits), int32 dx, dy, both shapes
    kPolyEvaluate = 11,  // no fields: PreCalc, FinalCalc, CommitResult of both shapes, checked
    kPolyMirror = 12,    // int32 line x1, y1, x2, y2, cursor; uint16 count and point records; uint32 cursor
    kPolyCopy = 13,      // no fields: copies of both shapes are evaluated in their stead once
    kPolyDefault = 14,   // no fields
    kPolyMasks = 15,     // uint16 line mask, uint16 polyline mask, uint8 bit 0: the polyline uses the grid
    kPolyOps = 16,
};

// Generated point lists: kCrafted's kind byte modulo kCraftedKinds.
enum CraftedKind : std::uint8_t {
    kNoPoints = 0,    // a non-null array of 0 points
    kOnePoint = 1,    // (x, y)
    kFarApart = 2,    // (x - 30000, y), (x + 30000, y)
    kTooMany = 3,     // 65,536 points alternating (x, y) and (y, x)
    kMostPoints = 4,  // 65,535 points alternating (x, y) and the frame's opposite corner
    kCraftedKinds = 5,
};

int FuzzMeasurePolyline(const std::uint8_t* data, std::size_t size);

}  // namespace measure_fuzz
