#pragma once
// The vocabulary of measurement functions, shared by the functions, their results, the record that holds
// them and their tree nodes.

#include <cstdint>

// Function types; the name each is published under is CMeasureFunc::MFTypeToResName's.
enum MFUNC_TYPE_T : unsigned {
    MFUNC_NONE = 0,
    MFUNC_SPOT = 1,
    MFUNC_BOX = 2,
    MFUNC_CIRCLE = 3,  // circles and ellipses
    MFUNC_LINE = 4,
    MFUNC_CURSOR = 5,  // record type of a cursor position; no function object
    MFUNC_ISOTHERM = 6,
    MFUNC_REFTEMP = 7,
    MFUNC_DIFF = 8,
    MFUNC_POLYLINE = 9,
    MFUNC_UNUSED_10 = 10,
    MFUNC_SCRIPT = 11,
    MFUNC_FREEFORM_BOX = 12,    // record type of a box with a free-form mask; no function object
    MFUNC_FREEFORM_CHUNK = 13,  // record type of a chunk of a free-form mask; no function object
};

// Result ids; bit n of a calculation mask stands for id n.
enum MFRidEnum : unsigned {
    MFR_NONE = 0,
    MFR_VALUE = 1,
    MFR_MAX = 2,
    MFR_MAXPOS = 3,
    MFR_MIN = 4,
    MFR_MINPOS = 5,
    MFR_AVG = 6,
    MFR_SDEV = 7,
    MFR_MEDIAN = 8,
    MFR_NOPRIO = 9,  // "-": no priority result; the spot's raw value
    MFR_RAW = 9,
    MFR_ISO = 10,  // isotherm coverage
    MFR_POWER = 11,
    MFR_POWERLOSS = 12,
    MFR_DIM = 13,        // length, area, radius, width, height
    MFR_TEMPARRAY = 14,  // line and polyline
    MFR_BIT15 = 15,
    MFR_KEEP = 16,  // an argument that keeps the stored result id
};

// Result states; CMeasureFunc::GetStatusChar and GetStatusWChar give their marks.
enum MFR_RES_STATE_T : unsigned {
    MFR_STATE_UNDEF = 0,      // "U": no result
    MFR_STATE_VALID = 1,      // "="
    MFR_STATE_OVER = 2,       // ">": clipped at the conversion's upper limit
    MFR_STATE_UNDER = 3,      // "<": clipped at the lower limit
    MFR_STATE_OUTSIDE = 4,    // "O": the geometry lies outside the image
    MFR_STATE_UNTRUSTED = 5,  // "*": inside the clip limits, outside the trusted range
    MFR_STATE_APPROX = 6,     // "~"
    MFR_STATE_DELTA = 7,      // "d" (wide: the Greek capital delta): corrected by the reference delta
    MFR_STATE_ERROR = 8,      // "E"
};

// Local-parameter mask bits.
enum MFLOPmskEnum : std::uint16_t {
    MFLOP_EMISSIVITY = 0x1,  // the local emissivity replaces the image's
    MFLOP_DISTANCE = 0x2,    // the local object distance replaces the image's
    MFLOP_TAMB = 0x4,        // the local ambient (reflected) temperature replaces the image's
    MFLOP_DEFAULT = 0x40,    // set by SetDefault and carried along
    MFLOP_GRID = 0x100,      // mirrors the uses-grid flag
    MFLOP_INVALID = 0xFC00,  // a mask with any of these bits is refused
};

// Latch modes: which of signal, power and temperature the others follow.
enum MFLatchMode : std::uint16_t {
    MF_LATCH_SIGNAL = 0,
    MF_LATCH_POWER = 1,
    MF_LATCH_TEMPERATURE = 2,
    MF_LATCH_NONE = 0xFFFF,
};
