#pragma once
// CMap: one correction or calibration map of a detector: a rectangle of 16-bit values (32-bit floats for
// type 15) placed in the detector frame, with a type, a name, fixed-point fraction bits, a crop rectangle and
// an origin. Stored as one container part whose main tag is the map type and whose data is a pixel block.
//
// Maps come from files: a stored block is checked (pixel size against the element size of the type, exact
// block size) before any element is touched, and every statistic is clipped to the map's own rectangle.

#include <cstdint>
#include <iosfwd>

#include <imagefile/qvz/qvz_format.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>
#include <vexo/text.h>

// Sub tag of a map part; maps are always added with 1.
enum QVZ_MAP_SUBTAG_T : unsigned short {
    QVZ_MAP_SUBTAG_DEFAULT = 1,
};

namespace VEXO {

class CImageBuffer;

class CMap {
public:
    // The map type is the container main tag it is stored under (type 32 is stored as 25).
    enum MAP_TYPE_T : int {
        MAP_TYPE_NONE = 0,
        MAP_TYPE_1 = 1,  // read only
        MAP_TYPE_2 = 2,
        MAP_TYPE_3 = 3,
        MAP_TYPE_4 = 4,  // Truncate refused
        MAP_TYPE_5 = 5,  // Truncate keeps values up to 0x3FFF
        MAP_TYPE_6 = 6,
        MAP_TYPE_7 = 7,
        MAP_TYPE_11 = 11,
        MAP_TYPE_12 = 12,
        MAP_TYPE_13 = 13,
        MAP_TYPE_FLOAT = 15,  // 32-bit float elements
        MAP_TYPE_20 = 20,
        MAP_TYPE_22 = 22,
        MAP_TYPE_23 = 23,
        MAP_TYPE_24 = 24,
        MAP_TYPE_25 = 25,
        MAP_TYPE_32 = 32,  // written under main tag 25
    };
    // Corner of the detector the first element belongs to. 0 and 1 (2 and 3) differ by a horizontal mirror,
    // 0 and 2 (1 and 3) by a vertical one.
    enum ORIGIN_T : int {
        ORIGIN_TOP_LEFT = 0,
        ORIGIN_TOP_RIGHT = 1,
        ORIGIN_BOTTOM_LEFT = 2,
        ORIGIN_BOTTOM_RIGHT = 3,
    };
    enum STORE_FORMAT_T : int {
        STORE_UNCOMPRESSED = 0,
        STORE_PNG = 1,
        STORE_JPEG_LS = 2,
    };
    enum SCALE_T : int {
        SCALE_DEFAULT = 0,
    };

    explicit CMap(MAP_TYPE_T type, unsigned char fractionBits = 0);
    // Storage for the rectangle's area (zeroed) unless it is empty.
    CMap(MAP_TYPE_T type, const CVexoRect& rect, unsigned char fractionBits = 0);
    CMap(MAP_TYPE_T type, const CVexoRect& rect, const CText& name, unsigned char fractionBits = 0);
    // Copies take type, scale, fraction bits, rectangles and elements; name, origin and store format stay
    // those of the target (empty and 0 for a new map).
    CMap(const CMap& other);
    CMap& operator=(const CMap& other);
    // Moves also take the storage; the other map is left without storage and with an empty rectangle.
    CMap(CMap&& other) noexcept;
    CMap& operator=(CMap&& other) noexcept;
    virtual ~CMap();

    // Every element 0 (nothing without storage).
    virtual RESULT SetDefault();
    // The scale stays 0 whatever is asked.
    virtual RESULT SelectScale(SCALE_T scale);
    SCALE_T Scale() const { return mScale; }

    // ---- Content ----
    // A new area gets new storage (zeroed); an equal area keeps storage and contents. The crop rectangle
    // follows.
    RESULT SetRect(const CVexoRect& rect);
    // Adopts storage made with new[] (released by the map); elements start offset elements in and must cover
    // the rectangle.
    RESULT SetContent(const CVexoRect& rect, unsigned short* storage, unsigned int offset);
    RESULT SetContent(const CVexoRect& rect, float* storage, unsigned int offset);
    // Forgets the storage without releasing it (someone else owns it now) and empties the rectangle.
    void InvalidateContent();

    void SetCropRect(const CVexoRect& rect) { mCropRect = rect; }
    CVexoRect GetCropRect() const { return mCropRect; }
    CVexoRect GetRect() const { return mRect; }
    void SetType(MAP_TYPE_T type) { mType = type; }
    MAP_TYPE_T Type() const { return mType; }
    void SetName(const CText& name) { mName = name; }
    CText GetName() const { return mName; }
    void SetOrigin(ORIGIN_T origin) { mOrigin = origin; }
    ORIGIN_T GetOrigin() const { return mOrigin; }
    void SetStoreFormat(STORE_FORMAT_T format) { mStoreFormat = format; }
    STORE_FORMAT_T GetStoreFormat() const { return mStoreFormat; }
    // Stores at most 14.
    RESULT SetFractionBits(unsigned char bits);
    unsigned char GetFractionBits() const { return mFractionBits; }
    // Bytes per element: 4 for float maps, else 2.
    unsigned ElementSize() const { return mType == MAP_TYPE_FLOAT ? 4 : 2; }
    bool HasStorage() const { return mData != nullptr; }

    // One 16-bit element at a detector position: ERR_OUT_OF_MEMORY without storage, ERR_BAD_DATA outside the
    // rectangle.
    RESULT Set(int x, int y, unsigned short value);
    RESULT Set(const CVexoPoint& point, unsigned short value) { return Set(point.x, point.y, value); }
    RESULT Get(int x, int y, unsigned short* value) const;
    RESULT Get(const CVexoPoint& point, unsigned short* value) const { return Get(point.x, point.y, value); }
    // Elements as signed fixed-point numbers with the map's fraction bits.
    RESULT SetFixedPoint(int x, int y, double value);
    RESULT GetFixedPoint(int x, int y, double* value) const;
    double FixedToDouble(short value) const;
    // Saturates to the signed 16-bit range (NaN gives 0).
    short DoubleToFixed(double value) const;

    // Every element; ERR_UNSUPPORTED for float maps.
    RESULT Fill(unsigned short value);
    // Every element ANDed with mask (type 5 keeps elements up to 0x3FFF); ERR_UNSUPPORTED for types 4 and 15.
    RESULT Truncate(unsigned short mask);
    bool Contains(unsigned short value) const;

    // Copies the part of other that overlaps this map (same detector positions), then takes its fraction
    // bits and name. ERR_OUT_OF_MEMORY without storage here, ERR_BAD_POINTER without storage there; no
    // overlap changes nothing.
    RESULT Set(const CMap& other);
    // Each element (int)(factor x 1000) x source / 1000. ERR_BAD_PARAMETER for another rectangle.
    RESULT SetScaledMap(const CMap& source, double factor);
    // Each element a + b modulo 2^16. ERR_BAD_PARAMETER unless all three rectangles are equal.
    RESULT SetMapSum(CMap* a, CMap* b);
    // Mirrors from the current origin to target and sets the origin to 0.
    RESULT Flip(ORIGIN_T target);
    // Keeps the last element of every 2^shift x 2^shift tile. ERR_BAD_PARAMETER when nothing would be left.
    RESULT DownSample(unsigned int shift);
    // Down-samples to the target's size: width and height ratios must agree and be 2, 4, 8 or 16
    // (ERR_BAD_DATA otherwise); an equal width changes nothing.
    RESULT Resample(CVexoRect& target);
    // CRC-32 (as zlib computes it) over all element bytes; 0 without storage.
    std::uint32_t GetCRC() const;

    // ---- Statistics over a region (clipped to the crop rectangle and to the map) ----
    // Integer average of row averages, each rounded. ERR_BAD_PARAMETER for an empty or oversized region.
    RESULT GetAverage(const CVexoRect& region, unsigned short* average) const;
    RESULT GetAverage(unsigned short* average) const { return GetAverage(mCropRect, average); }
    // Plain mean (floats for float maps).
    RESULT GetAverage(const CVexoRect& region, double* average) const;
    RESULT GetAverage(double* average) const { return GetAverage(mCropRect, average); }
    // Median and the values fraction of the elements in from either end (each output may be null).
    // ERR_BAD_DATA for an empty or oversized region or a fraction outside 0..0.99. unused is not read.
    RESULT GetMedian(const CVexoRect& region, unsigned short* median, unsigned short* high,
                     unsigned short* low, double unused, double fraction) const;
    RESULT GetMedian(unsigned short* median) const { return GetMedian(mCropRect, median); }
    RESULT GetMedian(const CVexoRect& region, unsigned short* median) const {
        return GetMedian(region, median, nullptr, nullptr, 0.0, 0.01);
    }
    RESULT GetStdDev(const CVexoRect& region, double* deviation) const;
    RESULT GetStdDev(double* deviation) const { return GetStdDev(mCropRect, deviation); }

    // ---- Storage ----
    // The map type of the index-th part's main tag; ERR_BAD_PARAMETER (type 1) for a tag that is no map.
    static RESULT ConvertQVZTagIdToMapId(const CImageBuffer& buffer, unsigned int index, MAP_TYPE_T& type);
    // Main tag and sub tag (1) a map type is written under; ERR_BAD_PARAMETER (logged) for types 1 and the
    // types that are no maps.
    static RESULT ConvertMapToQVZid(MAP_TYPE_T type, QVZ_TAG_MAIN_T& tag, QVZ_MAP_SUBTAG_T& subTag);

    // The first map part of the buffer.
    RESULT Read(const CImageBuffer& buffer);
    // A container file, memory block or stream; ERR_UNSUPPORTED for another detected format.
    RESULT Read(const CText& path);
    RESULT Read(const char* bytes, unsigned int size);
    RESULT Read(std::istream& in);
    // As one container image: replaces the file safely; *bytes receives a new[] block; at the stream's
    // position.
    RESULT Write(const CText& path) const;
    RESULT Write(char** bytes, unsigned int& size) const;
    RESULT Write(std::ostream& out) const;

private:
    struct Storage {
        unsigned short* shorts = nullptr;
        float* floats = nullptr;
        void Release();
    };

    std::uint64_t Area() const;
    bool Allocate(std::uint64_t elements);
    void ReleaseStorage();
    void TakeFrom(CMap& other) noexcept;
    void CopyElementsFrom(const CMap& other);
    bool HasElements(unsigned elementBytes) const;
    std::uint64_t IndexOf(std::int64_t x, std::int64_t y) const;
    unsigned short Load16(std::uint64_t index) const;
    void Store16(std::uint64_t index, unsigned short value);
    float LoadFloat(std::uint64_t index) const;
    RESULT StatisticsRegion(const CVexoRect& region, CVexoRect& clipped) const;
    RESULT MakeBlock(unsigned char*& block, unsigned int& size) const;
    template <typename WriteTo>
    RESULT WriteWith(WriteTo&& write) const;

    Storage mStorage;                // what the map releases
    unsigned char* mData = nullptr;  // first element
    std::uint64_t mDataBytes = 0;    // bytes reachable from mData
    MAP_TYPE_T mType;
    SCALE_T mScale = SCALE_DEFAULT;
    ORIGIN_T mOrigin = ORIGIN_TOP_LEFT;
    STORE_FORMAT_T mStoreFormat = STORE_UNCOMPRESSED;
    CVexoRect mRect;
    CVexoRect mCropRect;
    CText mName;
    unsigned char mFractionBits = 0;
};

}  // namespace VEXO
