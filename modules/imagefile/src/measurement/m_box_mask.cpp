#include <imagefile/measurement/m_box_mask.h>

#include <limits>
#include <new>

#include <imagefile/geometric_info.h>
#include <imagefile/pixel_transform.h>
#include <vexo/platform/syslog.h>

namespace VEXO {

std::size_t CBoxMaskMap::Pixels(const CVexoRect& rect) {
    if (rect.IsEmpty()) {
        return 0;
    }
    return static_cast<std::size_t>(static_cast<std::int64_t>(rect.right) - rect.left + 1) *
           static_cast<std::size_t>(static_cast<std::int64_t>(rect.bottom) - rect.top + 1);
}

std::size_t CBoxMaskMap::PackedSize(const CVexoRect& rect) {
    return (Pixels(rect) + 7) / 8;
}

CBoxMaskMap::State CBoxMaskMap::StateFor(const CVexoRect& box) const {
    if (!Consistent()) {
        return kInvalid;
    }
    return mRect.Width() == box.Width() && mRect.Height() == box.Height() ? kValid : kWrongSize;
}

RESULT CBoxMaskMap::Create(const unsigned char* bytes, std::size_t length, const CVexoRect& box) {
    const std::size_t pixels = Pixels(box);
    if (bytes == nullptr || pixels == 0 || length < (pixels + 7) / 8) {
        return ERR_BAD_DATA;
    }
    std::vector<unsigned char> map;
    try {
        map.resize(pixels);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        map[i] = static_cast<unsigned char>((bytes[i / 8] >> (i % 8)) & 1u);
    }
    mMap.swap(map);
    mRect = box;
    return RES_OK;
}

RESULT CBoxMaskMap::Pack(std::vector<unsigned char>& out) const {
    if (!Consistent()) {
        return ERR_BAD_DATA;
    }
    try {
        out.assign((mMap.size() + 7) / 8, 0);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    for (std::size_t i = 0; i < mMap.size(); ++i) {
        if (mMap[i] != 0) {
            out[i / 8] = static_cast<unsigned char>(out[i / 8] | (1u << (i % 8)));
        }
    }
    return RES_OK;
}

RESULT CBoxMaskMap::Resize(const CVexoRect& rect) {
    if (!Consistent() || rect.IsEmpty() ||
        (mRect.Width() == rect.Width() && mRect.Height() == rect.Height())) {
        if (Consistent() && !rect.IsEmpty()) {
            mRect = rect;
        }
        return RES_OK;
    }
    constexpr int kMaxSide = std::numeric_limits<std::uint16_t>::max();
    if (mRect.Width() > kMaxSide || mRect.Height() > kMaxSide || rect.Width() > kMaxSide ||
        rect.Height() > kMaxSide) {
        return ERR_BAD_DATA;
    }
    const GEOMETRIC_INFO_T from = MakeGeometricInfo(static_cast<std::uint16_t>(mRect.Width()),
                                                    static_cast<std::uint16_t>(mRect.Height()), 1);
    GEOMETRIC_INFO_T to = MakeGeometricInfo(static_cast<std::uint16_t>(rect.Width()),
                                            static_cast<std::uint16_t>(rect.Height()), 1);
    std::vector<unsigned char> map;
    try {
        map.assign(Pixels(rect), 0);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    char* destination = reinterpret_cast<char*>(map.data());
    const char* source = reinterpret_cast<const char*>(mMap.data());
    const bool smaller = rect.Width() < mRect.Width() || rect.Height() < mRect.Height();
    const RESULT scaled = smaller
                              ? DownscaleImage(source, from, &destination, map.size(), to, COLOR_SPACE_RGB)
                              : UpscaleImage(source, from, &destination, map.size(), to, COLOR_SPACE_RGB);
    if (scaled != RES_OK) {
        SysLogExt::PrintF(2, "%s() Cold not resize grid, res = 0x%x",
                          "ULONG CMBox::ResizeFreeFormMap(const VEXO::CVexoRect&)", scaled);
        return scaled;
    }
    mMap.swap(map);
    mRect = rect;
    return RES_OK;
}

RESULT CBoxMaskMap::Rotate(int angle, const CVexoRect& box) {
    if (!Consistent()) {
        return RES_OK;
    }
    if (angle != 90 && angle != -90) {
        SysLogExt::PrintF(2, "%s(%i): Bad angle", "ULONG CMBox::RotateFreeFormMap(int)", angle);
        return ERR_BAD_DATA;
    }
    const int w = mRect.Width();
    const int h = mRect.Height();
    if (box.Width() != h || box.Height() != w) {
        return ERR_BAD_DATA;
    }
    std::vector<unsigned char> map(mMap.size());
    // The new map is h wide and w high.
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const int fromRow = angle == 90 ? h - 1 - j : j;
            const int fromCol = angle == 90 ? i : w - 1 - i;
            map[static_cast<std::size_t>(i) * h + j] = mMap[static_cast<std::size_t>(fromRow) * w + fromCol];
        }
    }
    mMap.swap(map);
    mRect = box;
    return RES_OK;
}

void CBoxMaskMap::Flip(int mode, const CVexoRect& box) {
    if (!Consistent()) {
        return;
    }
    const std::size_t w = static_cast<std::size_t>(mRect.Width());
    const std::size_t h = static_cast<std::size_t>(mRect.Height());
    std::vector<unsigned char> map(mMap.size());
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t fromY = (mode & 2) != 0 ? h - 1 - y : y;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t fromX = (mode & 1) != 0 ? w - 1 - x : x;
            map[y * w + x] = mMap[fromY * w + fromX];
        }
    }
    mMap.swap(map);
    if (box.Width() == mRect.Width() && box.Height() == mRect.Height()) {
        mRect = box;
    }
}

void CBoxMaskMap::Clear() {
    mMap.clear();
    mMap.shrink_to_fit();
    mRect.SetEmpty();
}

}  // namespace VEXO
