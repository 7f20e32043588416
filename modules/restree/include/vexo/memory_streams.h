#pragma once
// Stream buffers and streams over memory: a read-only buffer over caller bytes, growing and fixed output
// buffers, and the tree's stream interfaces over them (so Reload and Dump work on memory).

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

#include <morva/memory_streambuf.h>

#include <vexo/resource_tree.h>

namespace VEXO {

// Reads [begin, end) of caller memory it does not own (a null or reversed range reads nothing). Seeks to
// 0..size succeed; any other seek fails and leaves the position at the end.
class CMemoryInputStreambuf : public morva::filesystem::memory_streambuf {
public:
    CMemoryInputStreambuf(const char* begin, const char* end);
    std::size_t size() const { return static_cast<std::size_t>(egptr() - eback()); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
};

// The base of the memory output buffers: one position shared by writing and reading back. Seeks (from the
// start, the current position or the end) reach 0..size() and fail outside; bytes before size() can be read
// back after a seek. Writing past size() grows the storage if the derived buffer can.
class CMemoryOutputStreambufBase : public std::streambuf {
public:
    // Bytes held (the high-water mark of writing, or the fixed size).
    virtual std::size_t size() const = 0;
    // The first byte held (null while nothing is).
    const char* buffer() const { return Data(); }
    std::size_t position() const { return mPosition; }

protected:
    // Storage for [position, position + count): a pointer to it, or null when it cannot be had. The
    // derived buffer may grow its storage to make room, or make fewer bytes available through available.
    virtual char* Reserve(std::size_t position, std::size_t count, std::size_t& available) = 0;
    virtual const char* Data() const = 0;

    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type underflow() override;
    int_type uflow() override;
    // Steps back over the byte before the position when ch is that byte or end of file.
    int_type pbackfail(int_type ch) override;
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::size_t mPosition = 0;
};

// Writes into a byte vector it owns, growing it as needed.
class CMemoryOutputStreambuf : public CMemoryOutputStreambufBase {
public:
    std::size_t size() const override { return mBytes.size(); }
    // Hands the bytes out and leaves the buffer empty at position 0.
    std::vector<char> Take();

protected:
    char* Reserve(std::size_t position, std::size_t count, std::size_t& available) override;
    const char* Data() const override { return mBytes.data(); }

private:
    std::vector<char> mBytes;
};

// Writes into one fixed block of `size` bytes allocated by its user with new[] and owned by this buffer
// until taken out. Writing stops at the end of the block.
class CMemoryOutputStaticStreambuf : public CMemoryOutputStreambufBase {
public:
    CMemoryOutputStaticStreambuf(char* block, std::size_t size) : mBlock(block), mSize(block ? size : 0) {}
    CMemoryOutputStaticStreambuf(const CMemoryOutputStaticStreambuf&) = delete;
    CMemoryOutputStaticStreambuf& operator=(const CMemoryOutputStaticStreambuf&) = delete;
    ~CMemoryOutputStaticStreambuf() override = default;

    std::size_t size() const override { return mSize; }
    using CMemoryOutputStreambufBase::buffer;
    char* buffer() { return mBlock.get(); }
    // The block, now owned by the caller (delete[]).
    char* Release() { return mBlock.release(); }

protected:
    char* Reserve(std::size_t position, std::size_t count, std::size_t& available) override;
    const char* Data() const override { return mBlock.get(); }

private:
    std::unique_ptr<char[]> mBlock;
    std::size_t mSize;
};

// A tree input stream over a memory range the caller keeps alive.
class CInputBuffer final : public CResourceTree::CInputStream {
public:
    CInputBuffer(const char* bytes, std::size_t size);
    std::uint64_t GetSize() const override { return mBuffer.size(); }
    std::istream& GetStdStream() override { return mStream; }
    CText GetDebugName() const override { return CText("<membuffer>"); }

private:
    CMemoryInputStreambuf mBuffer;
    std::istream mStream;
};

// A tree output stream into a growing memory buffer.
class COutputBuffer final : public CResourceTree::COutputStream {
public:
    COutputBuffer();
    // Checksums everything written so far, then lets writer append the checksum line.
    RESULT AppendHash(CHashFunc& hash, HashWriter writer, void* userData) override;
    std::ostream& GetStdStream() override { return mStream; }
    CText GetDebugName() const override { return CText("<membuffer>"); }
    std::size_t size() const { return mBuffer.size(); }
    const char* buffer() const { return mBuffer.buffer(); }

private:
    CMemoryOutputStreambuf mBuffer;
    std::ostream mStream;
};

}  // namespace VEXO
