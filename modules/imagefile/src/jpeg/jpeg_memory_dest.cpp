// The memory destination: a block that doubles when full and keeps the caller's reserve bytes in front of it.

#include <imagefile/jpeg_managers.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <jerror.h>

namespace {

using VEXO::JPEG_MEMORY_DEST_T;

JPEG_MEMORY_DEST_T* Dest(j_compress_ptr cinfo) {
    return reinterpret_cast<JPEG_MEMORY_DEST_T*>(cinfo->dest);
}

// Moves the block into a new allocation of reserve + size bytes, keeping the reserve and the first used
// bytes.
void MoveBlock(j_compress_ptr cinfo, JPEG_MEMORY_DEST_T* dest, std::int32_t size, std::size_t used) {
    const auto reserve = static_cast<std::size_t>(dest->reserve);
    auto* allocation = new (std::nothrow) unsigned char[reserve + static_cast<std::size_t>(size)];
    if (allocation == nullptr) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    }
    unsigned char* old = dest->block == nullptr ? nullptr : dest->block - reserve;
    if (old != nullptr) {
        std::memcpy(allocation, old, reserve + used);
    } else {
        std::memset(allocation, 0, reserve);
    }
    delete[] old;
    dest->block = allocation + reserve;
    dest->blockSize = size;
    if (dest->blockOut != nullptr) {
        *dest->blockOut = dest->block;
    }
    dest->pub.next_output_byte = dest->block + used;
    dest->pub.free_in_buffer = static_cast<std::size_t>(size) - used;
}

void InitDestination(j_compress_ptr cinfo) {
    JPEG_MEMORY_DEST_T* dest = Dest(cinfo);
    dest->pub.next_output_byte = dest->block;
    dest->pub.free_in_buffer = static_cast<std::size_t>(dest->blockSize);
    dest->bytesWritten = 0;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    JPEG_MEMORY_DEST_T* dest = Dest(cinfo);
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max() / 2;
    if (dest->blockSize > kLargest) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    }
    const auto used = static_cast<std::size_t>(dest->blockSize);
    MoveBlock(cinfo, dest, dest->blockSize * 2, used);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    JPEG_MEMORY_DEST_T* dest = Dest(cinfo);
    dest->bytesWritten = static_cast<std::uint64_t>(dest->blockSize) - dest->pub.free_in_buffer;
    if (dest->counter != nullptr) {
        *dest->counter += static_cast<int>(dest->bytesWritten);
    }
}

}  // namespace

namespace VEXO {

JPEG_MEMORY_DEST_T* JpegMemoryDest(j_compress_ptr cinfo) noexcept {
    if (cinfo == nullptr || cinfo->dest == nullptr || cinfo->dest->init_destination != InitDestination) {
        return nullptr;
    }
    return Dest(cinfo);
}

JPEG_MEMORY_DEST_T* vexo_jpeg_memory_dest(j_compress_ptr cinfo, unsigned char** block, int size, int* counter,
                                          int reserve) {
    if (reserve < 0) {
        ERREXIT(cinfo, JERR_BUFFER_SIZE);
    }
    JPEG_MEMORY_DEST_T* dest = JpegMemoryDest(cinfo);
    if (dest == nullptr) {
        dest = static_cast<JPEG_MEMORY_DEST_T*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JPEG_MEMORY_DEST_T)));
        cinfo->dest = &dest->pub;
    }
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    dest->block = block == nullptr ? nullptr : *block;
    dest->blockSize = dest->block == nullptr ? 0 : std::max(size, 0);
    dest->bytesWritten = 0;
    dest->counter = counter;
    dest->reserve = reserve;
    dest->blockOut = block;
    // The library stores a byte before it checks for room, so it must never meet a block without any.
    if (dest->blockSize < kJpegMemoryDestMinimumSize) {
        MoveBlock(cinfo, dest, kJpegMemoryDestMinimumSize, 0);
    }
    return dest;
}

JPEG_MEMORY_DEST_T* jpeg_memory_dest(j_compress_ptr cinfo, unsigned char* block, int size, int* counter,
                                     int reserve) {
    JPEG_MEMORY_DEST_T* dest = vexo_jpeg_memory_dest(cinfo, &block, size, counter, reserve);
    dest->blockOut = nullptr;
    return dest;
}

}  // namespace VEXO
