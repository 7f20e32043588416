#pragma once
// The free-form map of a box: one byte per pixel of the rectangle it was made for (row after row, 0 leaves
// the pixel out), built from and packed into the exchange form of one bit per pixel (least significant bit
// first). The packed bytes come from outside: their length is checked before any bit is read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

namespace VEXO {

class CBoxMaskMap {
public:
    enum State : int { kInvalid = 0, kValid = 1, kWrongSize = 2, kChanging = 3 };

    // Bytes of the packed form of a rectangle: ceil(width x height / 8); 0 for an empty one.
    static std::size_t PackedSize(const CVexoRect& rect);
    static std::size_t Pixels(const CVexoRect& rect);

    // A map is there and holds one byte per pixel of its rectangle.
    bool Consistent() const { return !mRect.IsEmpty() && mMap.size() == Pixels(mRect); }
    // kInvalid without a consistent map, kValid when its rectangle has box's size, else kWrongSize.
    State StateFor(const CVexoRect& box) const;

    // Unpacks bytes for box: ERR_BAD_DATA (map unchanged) when fewer than PackedSize(box) bytes are given or
    // box is empty; extra bytes are ignored.
    RESULT Create(const unsigned char* bytes, std::size_t length, const CVexoRect& box);
    // The packed form; ERR_BAD_DATA without a consistent map.
    RESULT Pack(std::vector<unsigned char>& out) const;
    // The map rescaled to rect's size by the image scaler (the scaler's code, map kept, on failure). No map,
    // or the same size already: 0, only the rectangle follows.
    RESULT Resize(const CVexoRect& rect);
    // A quarter turn (90 clockwise, -90) onto box, which already has the turned size: ERR_BAD_DATA for other
    // angles or when box's size is not the turned one. No map: 0.
    RESULT Rotate(int angle, const CVexoRect& box);
    // Mirrors the map: 1 left to right, 2 top to bottom, 3 both; its rectangle becomes box.
    void Flip(int mode, const CVexoRect& box);
    // Only the rectangle moves (a move keeps the size).
    void MoveTo(const CVexoRect& box) { mRect = box; }
    void Clear();

    // Whether the pixel at column dx, row dy of the map's rectangle is selected; false outside it.
    bool Selects(int dx, int dy) const {
        if (dx < 0 || dy < 0 || dx >= mRect.Width() || dy >= mRect.Height()) {
            return false;
        }
        const std::size_t at = static_cast<std::size_t>(dy) * static_cast<std::size_t>(mRect.Width()) +
                               static_cast<std::size_t>(dx);
        return at < mMap.size() && mMap[at] != 0;
    }
    const CVexoRect& Rect() const { return mRect; }
    const std::vector<unsigned char>& Map() const { return mMap; }

private:
    std::vector<unsigned char> mMap;
    CVexoRect mRect;
};

}  // namespace VEXO
