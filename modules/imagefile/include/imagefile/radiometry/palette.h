#pragma once
// CPalette: one colour palette in the form the palette part stores, a PALETTE_DATA_T header followed by the
// colour entries (3 bytes each, in YCBCR_T order, studio-range YCbCr). The palette owns its record; building
// a new one releases the old. Every result code is 0 on success.

#include <imagefile/color_space.h>
#include <imagefile/radiometry/palette_file.h>
#include <imagefile/records/palette_data.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

#include <cstddef>
#include <memory>

namespace VEXO {

class CPalette {
public:
    // Number of colours of the built-in default and corrected-monochrome palettes.
    static constexpr unsigned kBuiltInColors = 224;
    // What ReadFile and GetPaletteName answer when no candidate path opens.
    static constexpr RESULT kFileNotFound = 126;

    CPalette() = default;
    ~CPalette() = default;
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;

    // Special colours of the header. ERR_BAD_DATA without a record.
    RESULT SetUnderflowColor(const YCBCR_T& color);
    RESULT SetUnderflowColor(const RGB_T& color);
    RESULT SetUnderflowColor(const HSV_T& color);
    RESULT SetBelowSpanColor(const YCBCR_T& color);
    RESULT SetBelowSpanColor(const RGB_T& color);
    RESULT SetBelowSpanColor(const HSV_T& color);
    RESULT SetAboveSpanColor(const YCBCR_T& color);
    RESULT SetAboveSpanColor(const RGB_T& color);
    RESULT SetAboveSpanColor(const HSV_T& color);
    RESULT SetOverflowColor(const YCBCR_T& color);
    RESULT SetOverflowColor(const RGB_T& color);
    RESULT SetOverflowColor(const HSV_T& color);

    // Entry index; ERR_BAD_DATA without a record or past the last entry.
    RESULT SetPaletteColor(unsigned char index, const YCBCR_T& color);
    RESULT SetPaletteColor(unsigned char index, const RGB_T& color);
    RESULT SetPaletteColor(unsigned char index, const HSV_T& color);
    // A linear ramp over the entries first to last (both included), each component rounded with ties away
    // from the start. ERR_BAD_DATA, writing nothing, without a record, for last < first or last past the end.
    RESULT SetPaletteColors(unsigned char first, const YCBCR_T& firstColor, unsigned char last,
                            const YCBCR_T& lastColor);
    RESULT SetPaletteColors(unsigned char first, const RGB_T& firstColor, unsigned char last,
                            const RGB_T& lastColor);
    RESULT SetPaletteColors(unsigned char first, const HSV_T& firstColor, unsigned char last,
                            const HSV_T& lastColor);

    // A new 224-colour grey record named "default"; ERR_OUT_OF_MEMORY when it cannot be made (the old record
    // stays then).
    RESULT DefaultRamp();
    // A new 224-colour grey record named "gamma" through two break points (entry, luminance): black to the
    // first, the first to the second, the second to white. A segment out of order is left at zero.
    RESULT CorrectedMonochromeRamp(unsigned char firstIndex, unsigned char firstY, unsigned char secondIndex,
                                   unsigned char secondY);
    // Change the existing record in place: entries 0-255 and four special colours. GrayRamp and
    // MonochromeRamp leave the entries of a record of fewer than 256 colours alone; ColorRamp writes as many
    // of its 256 hues as the record holds. Without a record they do nothing.
    void GrayRamp();
    void MonochromeRamp();
    void ColorRamp();

    // count values from start to end, linear with ties away from start, into values; nothing for count <= 0.
    static void BuildRamp(int start, int end, int count, int* values);

    // Reads a palette file: the path given, else the name inside folders.system, then folders.binaryEtc
    // (".pal" added to a name without a '.'; only relative names without ".." are looked up there). Answers
    // the mask of missing parts (0 when complete, see palette_file.h), kFileNotFound when nothing opens, or
    // a 0x64 code for a file that opens but cannot be read or is too large. The record is replaced only by a
    // file with a "[palette]" section.
    RESULT ReadFile(const char* name);
    RESULT ReadFile(const char* name, const PaletteFolders& folders);
    // Three decimal integers separated by commas; ERR_BAD_DATA (bytes untouched) otherwise.
    static RESULT ReadColor(const char* text, unsigned char& first, unsigned char& second,
                            unsigned char& third);
    // The "name=" of the file's "[version]" section into name (at least 32 bytes). Looks in the path given,
    // then in the system folder only. 1 when no name is found or nothing opens, a 0x64 code for a file that
    // cannot be read.
    static RESULT GetPaletteName(const char* fileName, char* name);
    static RESULT GetPaletteName(const char* fileName, char* name, const PaletteFolders& folders);

    unsigned GetNoOfColors() const;
    PALETTE_DATA_T* GetPaletteData() { return Header(); }
    const PALETTE_DATA_T* GetPaletteData() const { return Header(); }
    YCBCR_T* GetPaletteColors();
    const YCBCR_T* GetPaletteColors() const;

    // Always ERR_UNSUPPORTED.
    RESULT Activate();
    // Logs one line per entry (index, Y, Cr, Cb) at information level; ERR_BAD_DATA without a record.
    RESULT DisplayColors() const;
    // A transparent value of the record's 112 + 3 x noOfColors bytes, revision 105, with the given copy
    // policy; with COPY_REFERENCE it points into this palette's record. ERR_BAD_DATA without a record.
    RESULT GetAsResourceValue(CResourceValue& value, CResourceValue::COPY_TYPE_T copyType) const;

private:
    enum SpecialColor : unsigned char { kUnderflow, kBelowSpan, kAboveSpan, kOverflow };

    PALETTE_DATA_T* Header() const;
    // Entries the record both claims and holds.
    unsigned Entries() const;
    RESULT SetSpecial(SpecialColor which, const YCBCR_T& color);
    // A zeroed record of colors entries in place of the old one; false (old record kept) when out of memory.
    bool Allocate(unsigned colors);
    // The special colours the ramps set, from RGB.
    void SetRampSpecials(const RGB_T& underflow, const RGB_T& belowSpan, const RGB_T& aboveSpan,
                         const RGB_T& overflow);

    std::unique_ptr<unsigned char[]> mRecord;
    unsigned mEntries = 0;  // colour entries allocated behind the header
};

}  // namespace VEXO
