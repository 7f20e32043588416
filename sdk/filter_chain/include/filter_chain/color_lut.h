#pragma once
// A colour look-up table that travels between filters: a 16-bit signal shifted right by the table's shift
// indexes an entry of three 8-bit channels, read in the table's colour space. Gain control produces one for
// the colourising and fusion filters; the image formats wrap a stored palette in one. Only the colour bar is
// drawn here; storage belongs to the kinds.

#include <cstddef>
#include <cstdint>

#include <filter_chain/frame_objects.h>
#include <morva/color.h>
#include <morva/span.h>

namespace morva::filterChain {

class CPUBuffer;

class ColorLut : public Object {
public:
    using Entry = Channels<std::uint8_t, 3>;

    ~ColorLut() override;

    virtual span<Entry> getLut() = 0;
    virtual span<const Entry> getConstLut() const = 0;
    // How far a 16-bit signal is shifted right to become an entry index (taken modulo 32).
    virtual std::int32_t getLutShift() const = 0;
    virtual void setLutShift(int shift) = 0;
    // A colour space whose pixels hold at least three bytes.
    virtual ColorSpaceType getColorSpace() const = 0;
    // Room for count entries; false when the kind holds no storage of its own.
    virtual bool allocateLut(std::size_t count) = 0;

    // A bar one pixel wide and count rows high, in the table's colour space: row 0 has the colour of high,
    // row i that of high - i * (high - low) / count, so low itself is not drawn (with low above high the
    // bar runs the other way). out is created 1 x count without padding. Throws std::system_error:
    // "Could not allocate color span buffer" with the buffer's code when count <= 0 or the colour space has
    // no pixel type; errc::unsupportedColorSpaceType when its pixels are narrower than an entry;
    // errc::invalidInput when the table has no entry for a signal of the span (out is then untouched).
    void getSpanColors(CPUBuffer& out, int count, std::uint16_t low, std::uint16_t high) const;

protected:
    ColorLut() noexcept = default;
    ColorLut(const ColorLut&) noexcept = default;
    ColorLut& operator=(const ColorLut&) noexcept = default;
};

}  // namespace morva::filterChain
