#pragma once
// Text palette files: finding them by name and parsing their sections. A file is read whole (regular files
// of at most kMaxPaletteFileBytes only, so a device or a pipe can never block the reader) and parsed in
// lines of at most 79 bytes, as a fixed 80-byte line buffer would see them.
//
// Grammar: '#' lines are comments; lines starting with NUL, LF or CR are blank; '[' starts a section
// ("[version]", "[noOfColors]", "[stretch]", "[method]", "[specialColors]", "[palette]", matched by
// prefix); anything else is a value line of the current section. Colours are "Y,Cr,Cb" in decimal.

#include <imagefile/records/palette_data.h>
#include <vexo/result_codes.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VEXO {

// Bits of the mask a palette file reader answers: the parts the file lacked.
inline constexpr unsigned PALETTE_MISSING_VERSION = 0x02;
inline constexpr unsigned PALETTE_MISSING_NO_OF_COLORS = 0x04;
inline constexpr unsigned PALETTE_MISSING_STRETCH = 0x08;
inline constexpr unsigned PALETTE_MISSING_METHOD = 0x10;
inline constexpr unsigned PALETTE_MISSING_SPECIAL_COLORS = 0x20;
inline constexpr unsigned PALETTE_MISSING_COLORS = 0x40;
inline constexpr unsigned PALETTE_MISSING_ALL = 0x7E;

// Far above the longest sensible file (65,535 colour lines of 79 bytes).
inline constexpr std::size_t kMaxPaletteFileBytes = std::size_t{8} << 20;
// Longest candidate path; a longer one is not opened (cutting it could name another file).
inline constexpr std::size_t kMaxPalettePathChars = 255;

// The folders a bare palette name is looked up in after the name itself.
struct PaletteFolders {
    std::string system;     // the library's system folder
    std::string binaryEtc;  // "etc" below the folder of the running binary; empty skips it
};

// The library's system folder (getSysPath) and <folder of this executable>/etc.
PaletteFolders DefaultPaletteFolders();

// What a palette file gave.
struct PaletteFileContent {
    PALETTE_DATA_T header{};            // noOfColors is the table's entry count when hasTable
    std::vector<unsigned char> colors;  // 3 bytes per entry in YCBCR_T order; unfilled entries are 0
    bool hasTable = false;              // a "[palette]" section was seen
    unsigned mask = PALETTE_MISSING_ALL;
};

// Parses a palette file's text; name (cut to 31 characters) becomes the header's filename.
PaletteFileContent ParsePaletteText(std::string_view text, const char* name);

// The "name=" of the "[version]" section (the last one wins), cut to 31 characters, without trailing CR and
// LF; false when there is none.
bool ParsePaletteName(std::string_view text, std::string& name);

// Three decimal integers separated by commas (leading blanks and signs allowed, as "%d,%d,%d"), each kept
// to its low 8 bits; false, bytes untouched, when the text does not give three.
bool ParsePaletteColor(const char* text, unsigned char (&bytes)[3]);

// True when name may be looked up inside a folder: not empty, not absolute, no ".." component.
bool IsContainedPaletteName(const char* name);

// Reads the first candidate that opens: name itself, then name (with ".pal" when it has no '.') inside each
// folder given, in order, when IsContainedPaletteName. 0 with the bytes; ERR_FILE_NOT_FOUND when none opens
// as a regular file; ERR_BAD_DATA for a file above kMaxPaletteFileBytes; ERR_CANT_READ_FILE on a read
// error. Refusals are logged with the path.
RESULT LoadPaletteFile(const char* name, const std::vector<std::string>& folders, std::string& bytes);

}  // namespace VEXO
