// The fixed English texts of the library's result codes, with family rows that answer for their whole family.

#include <vexo/platform/result_text.h>
#include <vexo/result_codes.h>

#include <cstdint>
#include <iterator>

namespace VEXO {
namespace {

struct ResultRow {
    const char* text;
    RESULT code;
    bool family;
};

// Table order matters: the first matching row wins. Texts are exact, spelling included.
constexpr ResultRow kRows[] = {
    {"undefined error", 0x64000001, false},
    {"i/o error", 0x64010000, true},
    {"already opened", 0x64010001, false},
    {"already closed", 0x64010002, false},
    {"can't open file", 0x64010003, false},
    {"can't open file for reading", 0x64010004, false},
    {"can't open file for writing", 0x64010005, false},
    {"can't write file", 0x64010009, false},
    {"can't read file", 0x6401000A, false},
    {"can't write socket", 0x6401000D, false},
    {"can't read socket", 0x6401000E, false},
    {"file truncated", 0x6401000F, false},
    {"JPEG lib error", 0x64011000, true},
    {"SQL lib error", 0x64012000, true},
    {"illegal mode", 0x64030000, false},
    {"out of memory", 0x64040000, false},
    {"no disk space", 0x64040001, false},
    {"cannot get handle", 0x64040002, false},
    {"unsupported", 0x64060000, true},
    {"unsupported version", 0x64060001, false},
    {"unsupported type", 0x64060002, false},
    {"unsupported feature", 0x64060003, false},
    {"bad data", 0x64070000, true},
    {"bad parameter", 0x64070001, false},
    {"bad pointer", 0x64070002, false},
    {"out of range", 0x64070003, false},
    {"bad offset", 0x64070004, false},
    {"bad token", 0x64070005, false},
    {"bad header", 0x64070006, false},
    {"can't compress", 0x64070007, false},
    {"can't decompress", 0x64070008, false},
    {"bad checksum", 0x64070009, false},
    {"uncalibrated", 0x6407000A, false},
    {"timeout", 0x64080000, true},
    {"in wrong state", 0x64090000, false},
    {"undefined state", 0x64090001, false},
    {"operation not completed", 0x64090002, false},
    {"uninitialized", 0x64090003, false},
    {"execution failed", 0x64090004, false},
    {"duplicate not accepted", 0x640B0000, false},
    {"duplicated filename", 0x640B0001, false},
    {"no change", 0x640B0002, false},
    {"permission denied", 0x640C0000, true},
    {"interrupted", 0x640F0000, true},
    {"not found", 0x640D0000, true},
    {"file not found", 0x640D0001, false},
    {"lookup failed", 0x640D0002, false},
    {"resource not open", 0xAB010001, false},
    {"resource not closed", 0xAB010002, false},
    {"wrong resource type", 0xAB010003, false},
    {"resource not in tree", 0xAB010004, false},
    {"resource not unique", 0xAB010005, false},
    {"duplicate resource subscribers", 0xAB010006, false},
    {"no such resource subscription", 0xAB010007, false},
    {"no resource matches key", 0xAB010008, false},
    // Error bytes of the tree's request protocol.
    {"path not found", 0xA0, false},
    {"unsupported", 0xA1, false},
    {"unsupported", 0xA2, false},
    {"unsupported", 0xA3, false},
    {"unsupported", 0xA4, false},
    {"operation failed", 0xA5, false},
    {"opcode not found", 0xA6, false},
    {"unknown type", 0xA7, false},
    {"type mismatch", 0xA8, false},
    {"wrong indata size", 0xA9, false},
    {"permisson denied", 0xAA, false},
    {"authentication failed", 0xAB, false},
    {"session failed", 0xAC, false},
    {"name not unique", 0xAD, false},
    {"undefined error", 0x01, false},
};
static_assert(std::size(kRows) == 70);

constexpr RESULT kFamilyMask = ~RESULT{0xFFF};

}  // namespace

namespace {

RESULT LookUp(RESULT code, const char*& text) noexcept {
    if (code == RES_OK) {
        return ERR_NOT_FOUND;
    }
    for (const auto& row : kRows) {
        if (row.code == code) {
            text = row.text;
            return RES_OK;
        }
    }
    const RESULT family = code & kFamilyMask;
    for (const auto& row : kRows) {
        if (row.family && row.code == family) {
            text = row.text;
            return RES_OK;
        }
    }
    return ERR_NOT_FOUND;
}

}  // namespace

const char* ResultText(RESULT code) noexcept {
    const char* text = kUnknownResultText;
    LookUp(code, text);
    return text;
}

}  // namespace VEXO

extern "C" std::uint32_t res_interpret_errcode(std::uint32_t code, const char** text) {
    if (text == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    return VEXO::LookUp(code, *text);
}
