#pragma once
// CColorTable: the mapping from 16-bit raw signal to colour that a thermal image's presentation settings
// describe. Built in two stages: an ordered list of entries (palette ranges and isotherm bands, each a start
// and an end), made from the adjust and presentation records or by hand, then converted into a look-up table
// (3 bytes for every 2^shift signal values, in the output colour space) or a segment table (a header and
// 10-byte segments that a consumer interpolates by itself).
//
// The palette holds six special colours in front of the ramp: 0 underflow, 1 below span, 2 above span,
// 3 overflow, 4 and 5 isotherm colours, then numColors ramp colours from the cold end (numColors + 6 in
// all). Palette and isotherm arrays belong to the caller and must outlive every Create. Colours are BT.601
// studio-range YCbCr; the look-up table stores them as they are, as full-range YCbCr or as RGB.
//
// A build can be abandoned from another thread through the urgent event (a portability-layer event): Create
// polls it between its steps and resets it when it finds it signalled. One thread uses a table at a time.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include <imagefile/color_space.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/palette_data.h>
#include <vexo/result_codes.h>

// 1 the look-up table; any other value the segment table.
enum TABLE_TYPE_T : std::int32_t {
    TABLE_TYPE_SEGMENTS = 0,
    TABLE_TYPE_LUT = 1,
};

// 0 builds the entry list from the parameters; any other value converts the list as the caller left it.
enum CREATE_TYPE_T : std::int32_t {
    CREATE_FROM_PARAMETERS = 0,
    CREATE_FROM_LIST = 1,
};

enum TABLE_ENTRY_T : std::uint32_t {
    PALETTE_START = 0,
    PALETTE_END = 1,
    ISOTHERM_START = 2,
    ISOTHERM_END = 3,
};

// How an isotherm band is drawn.
enum ISO_ATTR_T : std::uint32_t {
    ISO_ATTR_SOLID = 0,        // the band's colour
    ISO_ATTR_TRANSPARENT = 1,  // the image's brightness (Y 16 to 127 across the span) in the band's chroma
    ISO_ATTR_UNCHANGED = 2,    // the palette's brightness in the band's chroma
    ISO_ATTR_LINKED = 3,       // Y fading towards the next linked band's
};

#pragma pack(push, 1)

// One isotherm band.
struct ISO_DATA_T {
    std::uint32_t lowLimit;   // signal where the band starts
    std::uint32_t highLimit;  // signal where it ends
    std::uint32_t reserved;
    std::uint32_t attr;  // ISO_ATTR_T
    std::uint8_t colorY;
    std::uint8_t colorCb;
    std::uint8_t colorCr;
    std::uint8_t active;  // bands with 0 are ignored
};

// One segment of a segment table.
struct FVD_Color_Func_Entry {
    std::uint16_t levelLow;   // first signal value
    std::uint16_t levelHigh;  // signal value where the segment ends
    // Low byte: palette index, or Y with kSegmentDirectColor; kSegmentHoldsLow/High: the segment holds the
    // low (high) limit given to the conversion.
    std::uint16_t colorLow;
    std::uint16_t colorHigh;  // palette index or Y at levelHigh
    std::uint8_t chromaCr;    // of a direct colour
    std::uint8_t chromaCb;
};

#pragma pack(pop)

static_assert(sizeof(ISO_DATA_T) == 20);
static_assert(sizeof(FVD_Color_Func_Entry) == 10);

inline constexpr std::uint16_t kSegmentDirectColor = 0x200;
inline constexpr std::uint16_t kSegmentHoldsLow = 0x400;
inline constexpr std::uint16_t kSegmentHoldsHigh = 0x800;

// Sets the limit marks of one segment: low when lowLimit lies in [levelLow, levelHigh), high when highLimit
// lies in (levelLow, levelHigh]; nothing without a segment or when both limits are 0.
void CheckLoHi(FVD_Color_Func_Entry* segment, unsigned lowLimit, unsigned highLimit);

namespace VEXO {

class CColorTable {
public:
    static constexpr std::uint32_t kSignalValues = 65536;
    static constexpr std::uint32_t kMaxShift = 16;
    // Palette slots in front of the ramp.
    static constexpr unsigned kSpecialColors = 6;
    enum SPECIAL_COLOR_T : unsigned {
        COLOR_UNDERFLOW = 0,
        COLOR_BELOW_SPAN = 1,
        COLOR_ABOVE_SPAN = 2,
        COLOR_OVERFLOW = 3,
        COLOR_ISOTHERM1 = 4,
        COLOR_ISOTHERM2 = 5,
    };
    // One list entry; see TABLE_ENTRY_T.
    struct Entry {
        TABLE_ENTRY_T entryType;
        std::uint32_t levelIn;   // signal where the range or band starts or ends
        std::uint32_t levelOut;  // palette entries: palette index; isotherm entries: Y (transparent bands)
        std::uint32_t idx;       // palette entries: range number; isotherm entries: index of the band
        bool active;
    };

    CColorTable() = default;
    CColorTable(TABLE_TYPE_T type, unsigned n, const ADJUST_PAR_T* adjust, const PRES_PAR_T* pres,
                const YCBCR_T* palette, unsigned numColors, const ISO_DATA_T* isotherms, unsigned numIso,
                COLOR_SPACE_T colorSpace, void* urgentEvent);
    CColorTable(const CColorTable&) = delete;
    CColorTable& operator=(const CColorTable&) = delete;

    // n: the shift of a look-up table (at most kMaxShift; larger values are taken as kMaxShift), or the
    // segment capacity of a segment table (at most 65535, else ERR_BAD_PARAMETER). The look-up table is
    // cleared to 0 (kept when its size does not change), the segment table filled with 0xFF. A histogram
    // distribution is trimmed to numColors. ERR_BAD_POINTER without adjust or presentation records.
    RESULT Init(TABLE_TYPE_T type, unsigned n, const ADJUST_PAR_T* adjust, const PRES_PAR_T* pres,
                const YCBCR_T* palette, unsigned numColors, const ISO_DATA_T* isotherms, unsigned numIso,
                COLOR_SPACE_T colorSpace, void* urgentEvent);

    // level = (high + low) / 2, span = high - low.
    void SetHighLow(unsigned high, unsigned low);
    void SetOverUnderflow(std::uint16_t overflow, std::uint16_t underflow);
    void SetPalette(const YCBCR_T* palette, unsigned numColors);
    void SetIsotherms(const ISO_DATA_T* isotherms, unsigned numIso);
    // Stores the flag and copies 32 bytes of distribution (a null distribution keeps the old one).
    void SetUseHistogram(std::uint16_t use, const std::uint8_t* distr);
    // Stores the flag; the distribution becomes the ramp colours shared out by the 32 weights. Without ramp
    // colours the flag is cleared instead.
    void SetUseHistogram(std::uint16_t use, const float* weights);

    // Builds the list (CREATE_FROM_PARAMETERS) or takes it as it is, then fixes transparent and overlapping
    // bands and converts. ERR_INTERRUPTED when the urgent event was signalled (it is reset), else the
    // conversion's result.
    RESULT Create(CREATE_TYPE_T type, bool flag);
    // Inserts an active entry in signal order.
    RESULT AddColorTableEntry(TABLE_ENTRY_T type, unsigned levelIn, unsigned levelOut, unsigned idx);
    RESULT Clear();
    RESULT FixupTransparentIsotherms();
    RESULT FixupHiddenTableEntries();
    RESULT ConvertTableListToArray(bool flag, unsigned lowLimit, unsigned highLimit);
    // 1 when the urgent event is signalled (it is then reset), else 0.
    int CheckUrgentEvent();

    // Look-up table: kSignalValues (entries are that >> shift); segment table: its size in bytes.
    std::size_t GetTableSize() const;
    // Writes one look-up entry (index level >> shift) from a studio-range colour, converted to the table's
    // colour space. Levels past the table are refused with ERR_OUT_OF_RANGE.
    RESULT WriteYCbCr601ToLUT(unsigned level, std::uint8_t y, std::uint8_t cb, std::uint8_t cr);
    // Prints every active entry to the library log with the prefix.
    RESULT DumpColorTableEntries(const char* prefix) const;

    // A new array of noOfColors + 6 colours: the special colours, then the ramp (reversed when the record
    // says so). The record's colours, the ramp's included, are stored Y, Cr, Cb; the array's are Y, Cb, Cr.
    static std::vector<YCBCR_T> ProcessPalColors(const PALETTE_DATA_T& pal, const YCBCR_T* ramp);

    // Maps count signal values to 3-byte colours through the look-up table: the per-pixel step of every
    // colouriser. The table must have been built (type TABLE_TYPE_LUT).
    void MapSignal(const std::uint16_t* signal, std::uint8_t* out, std::size_t count) const {
        const std::uint8_t* lut = mLut.data();
        const unsigned shift = mShift;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* c = lut + 3 * (std::size_t{signal[i]} >> shift);
            out[3 * i] = c[0];
            out[3 * i + 1] = c[1];
            out[3 * i + 2] = c[2];
        }
    }

    TABLE_TYPE_T GetTableType() const { return mTableType; }
    const std::uint8_t* GetLut() const { return mLut.data(); }
    unsigned GetShift() const { return mShift; }
    // Header (256, capacity, 0, flag) and the segments, as 16-bit words.
    const std::uint16_t* GetSegTable() const { return mSegTable.data(); }
    // Segments written by the last conversion.
    unsigned GetSegmentCount() const { return mSegCount; }
    const std::list<Entry>& GetEntries() const { return mEntries; }
    const PRES_PAR_T& GetPresPar() const { return mPresPar; }

private:
    using Iter = std::list<Entry>::iterator;
    struct Open {
        bool open = false;
        Iter entry;
        std::uint32_t level = 0;
        std::uint32_t color = 0;
        std::uint32_t idx = 0;
    };

    void TrimDistribution();
    RESULT BuildList(std::uint32_t& start, std::uint32_t& high);
    void AddRange(std::uint32_t from, std::uint32_t to, std::uint32_t colorFrom, std::uint32_t colorTo);
    Iter NextActive(Iter from);
    Iter FindEnd(Iter start, TABLE_ENTRY_T endType);
    unsigned PaletteIndex(std::int64_t index) const;
    const YCBCR_T& PaletteColor(std::int64_t index) const { return mPalette[PaletteIndex(index)]; }
    void ResetSegTable(bool flag);
    RESULT WriteSegment(const FVD_Color_Func_Entry& segment, unsigned lowLimit, unsigned highLimit);
    RESULT WritePaletteInterval(std::uint32_t a, std::uint32_t b, std::uint32_t c0, std::uint32_t c1,
                                std::uint8_t chroma, unsigned lowLimit, unsigned highLimit);
    RESULT WriteBandInterval(std::uint32_t a, std::uint32_t b, std::uint8_t y0, std::uint8_t y1,
                             const ISO_DATA_T& band, bool startPlusProduct, unsigned lowLimit,
                             unsigned highLimit);
    template <typename ColorAt>
    void FillLut(std::uint32_t a, std::uint32_t b, ColorAt colorAt);
    const ISO_DATA_T* Band(std::uint32_t idx) const { return idx < mNumIso ? &mIsoData[idx] : nullptr; }

    TABLE_TYPE_T mTableType = TABLE_TYPE_SEGMENTS;
    ADJUST_PAR_T mAdjustPar{};
    PRES_PAR_T mPresPar{};
    const YCBCR_T* mPalette = nullptr;
    unsigned mNumColors = 0;
    const ISO_DATA_T* mIsoData = nullptr;
    unsigned mNumIso = 0;
    std::list<Entry> mEntries;
    std::uint32_t mNextRange = 0;
    std::vector<std::uint8_t> mLut;
    std::vector<std::uint16_t> mSegTable;
    unsigned mSegCount = 0;
    std::uint32_t mTableEntries = 0;
    unsigned mShift = 0;
    COLOR_SPACE_T mColorSpace = COLOR_SPACE_YCBCR601;
    void* mUrgentEvent = nullptr;
};

}  // namespace VEXO
