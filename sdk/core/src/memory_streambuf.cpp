#include <morva/memory_streambuf.h>

namespace morva::filesystem {

memory_streambuf::memory_streambuf(span<const std::uint8_t> bytes) {
    // The get area only ever reads; the cast is what std::streambuf's interface needs.
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    setg(begin, begin, begin + bytes.size());
}

memory_streambuf::pos_type memory_streambuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode which) {
    const pos_type failed(off_type(-1));
    if ((which & std::ios_base::out) || !(which & std::ios_base::in)) {
        return failed;
    }
    const off_type size = egptr() - eback();
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        base = gptr() - eback();
    } else if (direction == std::ios_base::end) {
        base = size;
    } else if (direction != std::ios_base::beg) {
        return failed;
    }
    // Compared without forming base + offset, which could overflow.
    if (offset < -base || offset > size - base) {
        return failed;
    }
    const off_type target = base + offset;
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

memory_streambuf::pos_type memory_streambuf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize memory_streambuf::showmanyc() {
    const std::streamsize left = egptr() - gptr();
    return left > 0 ? left : -1;
}

}  // namespace morva::filesystem
