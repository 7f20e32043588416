// CMap storage, element access and element-wise operations.

#include <imagefile/correction_map/correction_map.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <vexo/platform/crc32.h>

namespace VEXO {

namespace {

constexpr unsigned char kMaxFractionBits = 14;

std::uint64_t AreaOf(const CVexoRect& rect) {
    if (rect.IsEmpty()) {
        return 0;
    }
    return static_cast<std::uint64_t>(rect.Width()) * static_cast<std::uint64_t>(rect.Height());
}

}  // namespace

void CMap::Storage::Release() {
    delete[] shorts;
    delete[] floats;
    shorts = nullptr;
    floats = nullptr;
}

CMap::CMap(MAP_TYPE_T type, unsigned char fractionBits) : mType(type) {
    SetFractionBits(fractionBits);
}

CMap::CMap(MAP_TYPE_T type, const CVexoRect& rect, unsigned char fractionBits) : mType(type) {
    SetFractionBits(fractionBits);
    mRect = rect;
    mCropRect = rect;
    Allocate(Area());
}

CMap::CMap(MAP_TYPE_T type, const CVexoRect& rect, const CText& name, unsigned char fractionBits)
    : CMap(type, rect, fractionBits) {
    mName = name;
}

CMap::CMap(const CMap& other)
    : mType(other.mType),
      mScale(other.mScale),
      mRect(other.mRect),
      mCropRect(other.mCropRect),
      mFractionBits(other.mFractionBits) {
    CopyElementsFrom(other);
}

CMap& CMap::operator=(const CMap& other) {
    if (this == &other) {
        return *this;
    }
    ReleaseStorage();
    mType = other.mType;
    mScale = other.mScale;
    mRect = other.mRect;
    mCropRect = other.mCropRect;
    mFractionBits = other.mFractionBits;
    CopyElementsFrom(other);
    return *this;
}

CMap::CMap(CMap&& other) noexcept : mType(other.mType) {
    TakeFrom(other);
}

CMap& CMap::operator=(CMap&& other) noexcept {
    if (this != &other) {
        ReleaseStorage();
        TakeFrom(other);
    }
    return *this;
}

CMap::~CMap() {
    ReleaseStorage();
}

void CMap::TakeFrom(CMap& other) noexcept {
    mType = other.mType;
    mScale = other.mScale;
    mRect = other.mRect;
    mCropRect = other.mCropRect;
    mFractionBits = other.mFractionBits;
    mStorage = std::exchange(other.mStorage, Storage{});
    mData = std::exchange(other.mData, nullptr);
    mDataBytes = std::exchange(other.mDataBytes, 0);
    other.mRect.SetEmpty();
}

void CMap::CopyElementsFrom(const CMap& other) {
    if (other.mData == nullptr || !Allocate(Area())) {
        return;
    }
    const std::uint64_t bytes = std::min(mDataBytes, other.mDataBytes);
    if (bytes > 0) {
        std::memcpy(mData, other.mData, static_cast<std::size_t>(bytes));
    }
}

std::uint64_t CMap::Area() const {
    return AreaOf(mRect);
}

bool CMap::Allocate(std::uint64_t elements) {
    ReleaseStorage();
    if (elements == 0 || elements > std::numeric_limits<std::size_t>::max() / 4) {
        return false;
    }
    const auto count = static_cast<std::size_t>(elements);
    if (mType == MAP_TYPE_FLOAT) {
        mStorage.floats = new (std::nothrow) float[count]();
        mData = reinterpret_cast<unsigned char*>(mStorage.floats);
    } else {
        mStorage.shorts = new (std::nothrow) unsigned short[count]();
        mData = reinterpret_cast<unsigned char*>(mStorage.shorts);
    }
    mDataBytes = mData != nullptr ? elements * ElementSize() : 0;
    return mData != nullptr;
}

void CMap::ReleaseStorage() {
    mStorage.Release();
    mData = nullptr;
    mDataBytes = 0;
}

bool CMap::HasElements(unsigned elementBytes) const {
    return mData != nullptr && Area() * elementBytes <= mDataBytes;
}

RESULT CMap::SetDefault() {
    if (mData != nullptr) {
        std::memset(mData, 0, static_cast<std::size_t>(std::min(mDataBytes, Area() * ElementSize())));
    }
    return RES_OK;
}

RESULT CMap::SelectScale(SCALE_T /*scale*/) {
    mScale = SCALE_DEFAULT;
    return RES_OK;
}

RESULT CMap::SetRect(const CVexoRect& rect) {
    const std::uint64_t area = AreaOf(rect);
    // Equal areas keep storage and contents, unless the storage cannot hold the elements.
    if (area != Area() || !HasElements(ElementSize())) {
        if (area == 0) {
            ReleaseStorage();
        } else {
            const CVexoRect old = mRect;
            mRect = rect;
            if (!Allocate(area)) {
                mRect = old;
                return ERR_OUT_OF_MEMORY;
            }
        }
    }
    mRect = rect;
    mCropRect = rect;
    return RES_OK;
}

RESULT CMap::SetContent(const CVexoRect& rect, unsigned short* storage, unsigned int offset) {
    ReleaseStorage();
    mStorage.shorts = storage;
    mData = storage != nullptr ? reinterpret_cast<unsigned char*>(storage + offset) : nullptr;
    mRect = rect;
    mCropRect = rect;
    mDataBytes = mData != nullptr ? Area() * sizeof(unsigned short) : 0;
    return RES_OK;
}

RESULT CMap::SetContent(const CVexoRect& rect, float* storage, unsigned int offset) {
    ReleaseStorage();
    mStorage.floats = storage;
    mData = storage != nullptr ? reinterpret_cast<unsigned char*>(storage + offset) : nullptr;
    mRect = rect;
    mCropRect = rect;
    mDataBytes = mData != nullptr ? Area() * sizeof(float) : 0;
    return RES_OK;
}

void CMap::InvalidateContent() {
    mStorage = Storage{};
    mData = nullptr;
    mDataBytes = 0;
    mRect.SetEmpty();
}

RESULT CMap::SetFractionBits(unsigned char bits) {
    mFractionBits = std::min(bits, kMaxFractionBits);
    return RES_OK;
}

std::uint64_t CMap::IndexOf(std::int64_t x, std::int64_t y) const {
    return static_cast<std::uint64_t>(y - mRect.top) * static_cast<std::uint64_t>(mRect.Width()) +
           static_cast<std::uint64_t>(x - mRect.left);
}

unsigned short CMap::Load16(std::uint64_t index) const {
    unsigned short value = 0;
    std::memcpy(&value, mData + index * sizeof value, sizeof value);
    return value;
}

void CMap::Store16(std::uint64_t index, unsigned short value) {
    std::memcpy(mData + index * sizeof value, &value, sizeof value);
}

float CMap::LoadFloat(std::uint64_t index) const {
    float value = 0;
    std::memcpy(&value, mData + index * sizeof value, sizeof value);
    return value;
}

RESULT CMap::Set(int x, int y, unsigned short value) {
    if (!HasElements(sizeof value)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (!mRect.Contains(x, y)) {
        return ERR_BAD_DATA;
    }
    Store16(IndexOf(x, y), value);
    return RES_OK;
}

RESULT CMap::Get(int x, int y, unsigned short* value) const {
    if (!HasElements(sizeof *value)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (!mRect.Contains(x, y)) {
        return ERR_BAD_DATA;
    }
    if (value == nullptr) {
        return ERR_BAD_POINTER;
    }
    *value = Load16(IndexOf(x, y));
    return RES_OK;
}

double CMap::FixedToDouble(short value) const {
    return value / static_cast<double>(1 << mFractionBits);
}

short CMap::DoubleToFixed(double value) const {
    if (std::isnan(value)) {
        return 0;
    }
    // Saturate instead of wrapping: a value beyond the range keeps its sign.
    const double scaled = std::trunc(value * static_cast<double>(1 << mFractionBits));
    return static_cast<short>(std::clamp(scaled, -32768.0, 32767.0));
}

RESULT CMap::SetFixedPoint(int x, int y, double value) {
    return Set(x, y, static_cast<unsigned short>(DoubleToFixed(value)));
}

RESULT CMap::GetFixedPoint(int x, int y, double* value) const {
    unsigned short raw = 0;
    const RESULT result = Get(x, y, &raw);
    if (result != RES_OK) {
        return result;
    }
    if (value == nullptr) {
        return ERR_BAD_POINTER;
    }
    *value = FixedToDouble(static_cast<short>(raw));
    return RES_OK;
}

RESULT CMap::Fill(unsigned short value) {
    if (mType == MAP_TYPE_FLOAT) {
        return ERR_UNSUPPORTED;
    }
    if (!HasElements(sizeof value)) {
        return RES_OK;
    }
    for (std::uint64_t i = 0, n = Area(); i < n; ++i) {
        Store16(i, value);
    }
    return RES_OK;
}

RESULT CMap::Truncate(unsigned short mask) {
    if (mType == MAP_TYPE_4 || mType == MAP_TYPE_FLOAT) {
        return ERR_UNSUPPORTED;
    }
    if (!HasElements(sizeof mask)) {
        return RES_OK;
    }
    for (std::uint64_t i = 0, n = Area(); i < n; ++i) {
        const unsigned short element = Load16(i);
        if (mType == MAP_TYPE_5 && element <= 0x3FFF) {
            continue;
        }
        Store16(i, static_cast<unsigned short>(element & mask));
    }
    return RES_OK;
}

bool CMap::Contains(unsigned short value) const {
    if (!HasElements(sizeof value)) {
        return false;
    }
    for (std::uint64_t i = 0, n = Area(); i < n; ++i) {
        if (Load16(i) == value) {
            return true;
        }
    }
    return false;
}

RESULT CMap::Set(const CMap& other) {
    if (!HasElements(2)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (!other.HasElements(2)) {
        return ERR_BAD_POINTER;
    }
    CVexoRect overlap = mRect;
    overlap.ClipTo(other.mRect);
    if (overlap.IsEmpty()) {
        return RES_OK;
    }
    for (std::int64_t y = overlap.top; y <= overlap.bottom; ++y) {
        for (std::int64_t x = overlap.left; x <= overlap.right; ++x) {
            Store16(IndexOf(x, y), other.Load16(other.IndexOf(x, y)));
        }
    }
    mFractionBits = other.mFractionBits;
    mName = other.mName;
    return RES_OK;
}

RESULT CMap::SetScaledMap(const CMap& source, double factor) {
    if (mRect != source.mRect) {
        return ERR_BAD_PARAMETER;
    }
    if (!HasElements(2)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (!source.HasElements(2)) {
        return ERR_BAD_POINTER;
    }
    const double thousandths =
        std::isnan(factor) ? 0.0 : std::clamp(factor * 1000.0, -2147483648.0, 2147483647.0);
    const std::int64_t f = static_cast<std::int32_t>(thousandths);
    for (std::uint64_t i = 0, n = Area(); i < n; ++i) {
        Store16(i, static_cast<unsigned short>((f * source.Load16(i)) / 1000));
    }
    return RES_OK;
}

RESULT CMap::SetMapSum(CMap* a, CMap* b) {
    if (a == nullptr || b == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (mRect != a->mRect || mRect != b->mRect) {
        return ERR_BAD_PARAMETER;
    }
    if (!HasElements(2)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (!a->HasElements(2) || !b->HasElements(2)) {
        return ERR_BAD_POINTER;
    }
    for (std::uint64_t i = 0, n = Area(); i < n; ++i) {
        Store16(i, static_cast<unsigned short>(a->Load16(i) + b->Load16(i)));
    }
    return RES_OK;
}

RESULT CMap::Flip(ORIGIN_T target) {
    const unsigned size = ElementSize();
    if (!HasElements(size)) {
        return ERR_OUT_OF_MEMORY;
    }
    const bool known = mOrigin >= ORIGIN_TOP_LEFT && mOrigin <= ORIGIN_BOTTOM_RIGHT &&
                       target >= ORIGIN_TOP_LEFT && target <= ORIGIN_BOTTOM_RIGHT;
    const int change = known ? (mOrigin ^ target) : 0;
    const auto width = static_cast<std::size_t>(mRect.IsEmpty() ? 0 : mRect.Width());
    const auto height = static_cast<std::size_t>(mRect.IsEmpty() ? 0 : mRect.Height());
    const std::size_t rowBytes = width * size;
    if ((change & 1) != 0) {  // each row reversed
        for (std::size_t y = 0; y < height; ++y) {
            unsigned char* row = mData + y * rowBytes;
            for (std::size_t l = 0, r = width - 1; l < r; ++l, --r) {
                std::swap_ranges(row + l * size, row + (l + 1) * size, row + r * size);
            }
        }
    }
    if ((change & 2) != 0) {  // row order reversed
        for (std::size_t t = 0, b = height - 1; height > 0 && t < b; ++t, --b) {
            std::swap_ranges(mData + t * rowBytes, mData + (t + 1) * rowBytes, mData + b * rowBytes);
        }
    }
    mOrigin = ORIGIN_TOP_LEFT;
    return RES_OK;
}

RESULT CMap::DownSample(unsigned int shift) {
    const unsigned size = ElementSize();
    if (!HasElements(size)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (shift == 0) {
        return RES_OK;
    }
    if (mRect.IsEmpty()) {
        return ERR_BAD_PARAMETER;
    }
    const auto width = static_cast<std::uint64_t>(mRect.Width());
    const auto height = static_cast<std::uint64_t>(mRect.Height());
    const std::uint64_t newWidth = shift >= 32 ? 0 : width >> shift;
    const std::uint64_t newHeight = shift >= 32 ? 0 : height >> shift;
    if (newWidth == 0 || newHeight == 0) {
        return ERR_BAD_PARAMETER;
    }
    const std::uint64_t tile = std::uint64_t{1} << shift;
    std::vector<unsigned char> kept(static_cast<std::size_t>(newWidth * newHeight * size));
    for (std::uint64_t j = 0; j < newHeight; ++j) {
        for (std::uint64_t i = 0; i < newWidth; ++i) {
            const std::uint64_t from = ((j + 1) * tile - 1) * width + (i + 1) * tile - 1;
            std::memcpy(kept.data() + (j * newWidth + i) * size, mData + from * size, size);
        }
    }
    CVexoRect reduced;
    reduced.Set(mRect.left, mRect.top, mRect.left + static_cast<int>(newWidth) - 1,
                mRect.top + static_cast<int>(newHeight) - 1);
    const CVexoRect crop = mCropRect;
    mRect = reduced;
    if (!Allocate(newWidth * newHeight)) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(mData, kept.data(), kept.size());
    mCropRect.Set(crop.left, crop.top, crop.left + (crop.IsEmpty() ? 0 : crop.Width() >> shift) - 1,
                  crop.top + (crop.IsEmpty() ? 0 : crop.Height() >> shift) - 1);
    return RES_OK;
}

RESULT CMap::Resample(CVexoRect& target) {
    if (target.Width() == mRect.Width()) {
        return RES_OK;
    }
    if (target.Width() <= 0 || target.Height() <= 0 || mRect.IsEmpty()) {
        return ERR_BAD_DATA;
    }
    // Whole ratios: cut to 16 bits, a ratio of 65538 would pass as 2 and miss the target by far.
    const int ratio = mRect.Width() / target.Width();
    if (ratio != mRect.Height() / target.Height()) {
        return ERR_BAD_DATA;
    }
    // Power-of-two reductions reach the target's size.
    switch (ratio) {
        case 2:
            return DownSample(1);
        case 4:
            return DownSample(2);
        case 8:
            return DownSample(3);
        case 16:
            return DownSample(4);
        default:
            return ERR_BAD_DATA;
    }
}

std::uint32_t CMap::GetCRC() const {
    const std::uint64_t bytes = Area() * ElementSize();
    if (mData == nullptr || bytes > mDataBytes) {
        return 0;
    }
    CCrc32 crc(CCrc32::kStandardPolynomial, false);
    return crc.Calc(mData, static_cast<std::size_t>(bytes));
}

}  // namespace VEXO
