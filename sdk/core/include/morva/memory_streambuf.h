#pragma once
// A read-only, seekable stream buffer over caller memory, so that a std::istream reads bytes in place.
// The bytes must outlive the buffer and every stream that uses it; they are never written.

#include <morva/span.h>

#include <cstdint>
#include <ios>
#include <streambuf>

namespace morva::filesystem {

class memory_streambuf : public std::streambuf {
public:
    explicit memory_streambuf(span<const std::uint8_t> bytes);

protected:
    // Positions outside [0, size] fail with pos_type(-1) and leave the position unchanged.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
};

}  // namespace morva::filesystem
