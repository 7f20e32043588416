// A decoder's coefficients copied out into one block, behind a copy of the decoder structure.

#include <imagefile/jpeg_fileformat.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include <imagefile/jpeg_view/decoder_limits.h>
namespace VEXO {

RESULT CJPEGfileFormat::GetRawDCT(unsigned char** block, unsigned& size, jpeg_decompress_struct* cinfo) {
    if (block == nullptr || cinfo == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    *block = nullptr;
    size = 0;
    CONTEXT_T& context = mViewContext;
    void* const previous = cinfo->client_data;
    Attach(context, this, reinterpret_cast<j_common_ptr>(cinfo));
    if (setjmp(context.jump.jump) != 0) {
        cinfo->client_data = previous;
        delete[] mScratchBlock;
        mScratchBlock = nullptr;
        return context.jump.lastError != RES_OK ? context.jump.lastError : ERR_CANT_READ_FILE;
    }
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(cinfo);
    // Every component counts with its own number of blocks.
    std::uint64_t total = sizeof(jpeg_decompress_struct);
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& component = cinfo->comp_info[c];
        total += std::uint64_t{component.height_in_blocks} * component.width_in_blocks * sizeof(JBLOCK);
    }
    if (total > kMaxDecodedBlockBytes) {
        cinfo->client_data = previous;
        return ERR_OUT_OF_MEMORY;
    }
    delete[] mScratchBlock;
    mScratchBlock = new (std::nothrow) unsigned char[total];
    if (mScratchBlock == nullptr) {
        cinfo->client_data = previous;
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(mScratchBlock, cinfo, sizeof(jpeg_decompress_struct));
    unsigned char* cursor = mScratchBlock + sizeof(jpeg_decompress_struct);
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& component = cinfo->comp_info[c];
        for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
            JBLOCKARRAY rows = (*cinfo->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                 arrays[c], row, 1, FALSE);
            const std::size_t bytes = std::size_t{component.width_in_blocks} * sizeof(JBLOCK);
            std::memcpy(cursor, rows[0], bytes);
            cursor += bytes;
        }
    }
    cinfo->client_data = previous;
    *block = mScratchBlock;
    mScratchBlock = nullptr;
    size = static_cast<unsigned>(total);
    return RES_OK;
}

}  // namespace VEXO
