// The memory source: the decoder reads a block the caller keeps alive for the decoder's lifetime.

#include <imagefile/jpeg_managers.h>

#include <jerror.h>

namespace {

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct MemorySource {
    VEXO::JPEG_MEMORY_SOURCE_T record;
    unsigned long size;  // of the whole block, to tell an empty block from one read to its end
};

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

// The block is used up. A cut-off picture gets an end-of-image marker so that the decoder finishes instead of
// waiting for data that never comes.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (source->size == 0) {
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->record.pub.next_input_byte = kEndOfImage;
    source->record.pub.bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = cinfo->src;
    if (static_cast<unsigned long>(count) <= source->bytes_in_buffer) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
        return;
    }
    source->bytes_in_buffer = 0;
    source->next_input_byte = nullptr;
}

}  // namespace

namespace VEXO {

JPEG_MEMORY_SOURCE_T* JpegMemorySource(j_decompress_ptr cinfo) noexcept {
    if (cinfo == nullptr || cinfo->src == nullptr || cinfo->src->init_source != InitSource) {
        return nullptr;
    }
    return reinterpret_cast<JPEG_MEMORY_SOURCE_T*>(cinfo->src);
}

void vexo_jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, unsigned long size) {
    auto* source = reinterpret_cast<MemorySource*>(JpegMemorySource(cinfo));
    if (source == nullptr) {
        source = static_cast<MemorySource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
        cinfo->src = &source->record.pub;
    }
    source->record.pub.init_source = InitSource;
    source->record.pub.fill_input_buffer = FillInputBuffer;
    source->record.pub.skip_input_data = SkipInputData;
    source->record.pub.resync_to_restart = jpeg_resync_to_restart;
    source->record.pub.term_source = TermSource;
    source->record.kind = JPEG_SOURCE_MEMORY;
    source->size = data == nullptr ? 0 : size;
    source->record.pub.next_input_byte = data;
    source->record.pub.bytes_in_buffer = source->size;
}

}  // namespace VEXO
