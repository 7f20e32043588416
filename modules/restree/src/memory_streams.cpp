#include <vexo/memory_streams.h>

#include <vexo/hash.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace VEXO {

namespace {

// The absolute target of a seek, or -1 when it cannot be represented.
std::streamoff SeekTarget(std::streamoff offset, std::ios_base::seekdir direction, std::streamoff current,
                          std::streamoff end) {
    std::streamoff base = 0;
    if (direction == std::ios_base::cur) {
        base = current;
    } else if (direction == std::ios_base::end) {
        base = end;
    } else if (direction != std::ios_base::beg) {
        return -1;
    }
    if ((offset > 0 && base > std::numeric_limits<std::streamoff>::max() - offset) ||
        (offset < 0 && base < std::numeric_limits<std::streamoff>::min() - offset)) {
        return -1;
    }
    return base + offset;
}

}  // namespace

// ---- CMemoryInputStreambuf ----

namespace {

morva::span<const std::uint8_t> BytesOf(const char* begin, const char* end) {
    if (begin == nullptr || end == nullptr || end < begin) {
        return {};
    }
    return {reinterpret_cast<const std::uint8_t*>(begin), static_cast<std::size_t>(end - begin)};
}

}  // namespace

CMemoryInputStreambuf::CMemoryInputStreambuf(const char* begin, const char* end)
    : memory_streambuf(BytesOf(begin, end)) {}

std::streambuf::pos_type CMemoryInputStreambuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                        std::ios_base::openmode which) {
    const pos_type failed(off_type(-1));
    if ((which & std::ios_base::in) == 0) {
        return failed;
    }
    // The core buffer refuses the output side; this one only asks for the input side.
    const pos_type position = memory_streambuf::seekoff(offset, direction, std::ios_base::in);
    if (position == failed) {
        setg(eback(), egptr(), egptr());
    }
    return position;
}

// ---- CMemoryOutputStreambufBase ----

std::streambuf::int_type CMemoryOutputStreambufBase::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    const char byte = traits_type::to_char_type(ch);
    return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
}

std::streamsize CMemoryOutputStreambufBase::xsputn(const char* bytes, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    std::size_t available = 0;
    char* target = Reserve(mPosition, static_cast<std::size_t>(count), available);
    if (target == nullptr || available == 0) {
        return 0;
    }
    const std::size_t written = std::min(available, static_cast<std::size_t>(count));
    std::memcpy(target, bytes, written);
    mPosition += written;
    return static_cast<std::streamsize>(written);
}

std::streambuf::int_type CMemoryOutputStreambufBase::underflow() {
    if (mPosition >= size()) {
        return traits_type::eof();
    }
    return traits_type::to_int_type(Data()[mPosition]);
}

std::streambuf::int_type CMemoryOutputStreambufBase::uflow() {
    const int_type ch = underflow();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        ++mPosition;
    }
    return ch;
}

std::streambuf::int_type CMemoryOutputStreambufBase::pbackfail(int_type ch) {
    if (mPosition == 0 || mPosition > size()) {
        return traits_type::eof();
    }
    const char before = Data()[mPosition - 1];
    if (!traits_type::eq_int_type(ch, traits_type::eof()) &&
        !traits_type::eq(traits_type::to_char_type(ch), before)) {
        return traits_type::eof();
    }
    --mPosition;
    return traits_type::to_int_type(before);
}

std::streamsize CMemoryOutputStreambufBase::xsgetn(char* bytes, std::streamsize count) {
    if (count <= 0 || mPosition >= size()) {
        return 0;
    }
    const std::size_t got = std::min(size() - mPosition, static_cast<std::size_t>(count));
    std::memcpy(bytes, Data() + mPosition, got);
    mPosition += got;
    return static_cast<std::streamsize>(got);
}

std::streamsize CMemoryOutputStreambufBase::showmanyc() {
    return mPosition < size() ? static_cast<std::streamsize>(size() - mPosition) : -1;
}

std::streambuf::pos_type CMemoryOutputStreambufBase::seekoff(off_type offset,
                                                             std::ios_base::seekdir direction,
                                                             std::ios_base::openmode which) {
    if ((which & (std::ios_base::in | std::ios_base::out)) == 0) {
        return pos_type(off_type(-1));
    }
    const auto end = static_cast<off_type>(size());
    const off_type target = SeekTarget(offset, direction, static_cast<off_type>(mPosition), end);
    if (target < 0 || target > end) {
        return pos_type(off_type(-1));
    }
    mPosition = static_cast<std::size_t>(target);
    return pos_type(target);
}

std::streambuf::pos_type CMemoryOutputStreambufBase::seekpos(pos_type position,
                                                             std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

// ---- CMemoryOutputStreambuf ----

char* CMemoryOutputStreambuf::Reserve(std::size_t position, std::size_t count, std::size_t& available) {
    if (count > mBytes.max_size() - position) {
        available = 0;
        return nullptr;
    }
    if (position + count > mBytes.size()) {
        mBytes.resize(position + count);  // std::bad_alloc reaches the stream, which marks itself bad
    }
    available = count;
    return mBytes.data() + position;
}

std::vector<char> CMemoryOutputStreambuf::Take() {
    std::vector<char> bytes;
    bytes.swap(mBytes);
    pubseekpos(0);
    return bytes;
}

// ---- CMemoryOutputStaticStreambuf ----

char* CMemoryOutputStaticStreambuf::Reserve(std::size_t position, std::size_t count, std::size_t& available) {
    if (!mBlock || position >= mSize) {
        available = 0;
        return nullptr;
    }
    available = std::min(count, mSize - position);
    return mBlock.get() + position;
}

// ---- CInputBuffer, COutputBuffer ----

CInputBuffer::CInputBuffer(const char* bytes, std::size_t size)
    : mBuffer(bytes, bytes != nullptr ? bytes + size : nullptr), mStream(&mBuffer) {}

COutputBuffer::COutputBuffer() : mStream(&mBuffer) {}

RESULT COutputBuffer::AppendHash(CHashFunc& hash, HashWriter writer, void* userData) {
    if (writer == nullptr) {
        return ERR_BAD_POINTER;
    }
    mStream.flush();
    if (!mStream) {
        return ERR_CANT_WRITE_FILE;
    }
    const std::uint32_t checksum = hash.Calc(mBuffer.buffer(), mBuffer.size());
    return writer(*this, checksum, userData);
}

}  // namespace VEXO
