// Reads arbitrary bytes as a container, recalls them into a standalone system image and writes what the
// image extracts. A container the image wrote must come back to the same bytes through a second pass.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource_tree.h>

namespace {

// Revisions above 255 of some tags drop on every read (an old numbering); such images are not compared.
bool StableRevisions(const VEXO::CImageBuffer& buffer) {
    for (unsigned i = 0; i < buffer.GetNumParts(); ++i) {
        VEXO::CResourceValue* value = nullptr;
        if (buffer.GetPartValue(i, value) == VEXO::RES_OK && value->GetRevision() > 255) {
            return false;
        }
    }
    return true;
}

std::vector<char> Pass(const char* bytes, std::size_t size, bool& comparable) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS | VEXO::CImageBuffer::READ_TAG_LIST);
    if (buffer.ReadBuffer(bytes, static_cast<unsigned>(size)) != VEXO::RES_OK) {
        comparable = false;
        return {};
    }
    comparable = StableRevisions(buffer);
    // A container over a tree of its own: parts get their nodes, so what they load into the tree (text
    // comments, visible parameters) is reached too.
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images(&tree);
    if (images.InitStandalone({}) != VEXO::RES_OK ||
        images.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, false) != VEXO::RES_OK) {
        std::abort();
    }
    VEXO::CImageBuffer out;
    images.GetCurrentSysimg()->ExtractToBuffer(out, EXTRACT_RADIOMETRIC, 0);
    char* block = nullptr;
    unsigned written = 0;
    if (out.WriteBuffer(&block, written) != VEXO::RES_OK) {
        return {};
    }
    std::vector<char> result(block, block + written);
    delete[] block;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool comparable = false;
    const std::vector<char> second = Pass(reinterpret_cast<const char*>(data), size, comparable);
    if (second.empty()) {
        return 0;
    }
    bool secondComparable = false;
    const std::vector<char> third = Pass(second.data(), second.size(), secondComparable);
    if (comparable && secondComparable && third != second) {
        std::abort();
    }
    return 0;
}
