// Loads arbitrary bytes as a container image into the SDK-side model and saves it again. Input: a flags byte
// (bit 0: compress pixel blocks), a byte giving the minimum size in steps of 64, then the bytes loaded.
//
// Whatever the bytes: no read outside them, a saved image that the container reader accepts, and that loads
// back into the same blocks.

#include <qvz/qvz_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/qvz/qvz_fileformat.h>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const bool codecsInstalled = [] {
    VEXO::InstallPixelCodecs();
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || !codecsInstalled) {
        return 0;
    }
    const bool compress = (data[0] & 1) != 0;
    const std::size_t minimumSize = std::size_t{data[1]} * 64;
    const morva::Bytes bytes(data + 2, size - 2);

    morva::qvz::QvzImage image;
    image.setCompressionFlag(compress);
    if (image.load(bytes)) {
        check(bytes.size() < 64);
        return 0;
    }
    std::vector<std::uint8_t> saved;
    const std::error_code error = image.getData(saved, minimumSize);
    if (image.getTags().empty()) {
        check(error == std::errc::invalid_argument);
        return 0;
    }
    check(!error);
    check(compress || saved.size() >= minimumSize);  // compressed blocks shrink the padded image

    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    VEXO::CQVZfileFormat reader;
    check(reader.ReadFile(buffer, reinterpret_cast<const char*>(saved.data()),
                          static_cast<unsigned>(saved.size()), 0) == VEXO::RES_OK);

    morva::qvz::QvzImage again;
    check(!again.load(saved));
    check(again.getTags().size() == image.getTags().size());
    if (!compress) {
        auto original = image.getTags().begin();
        for (const morva::qvz::QvzTagData& tag : again.getTags()) {
            check(tag.getData() == original->getData());
            check(tag.getIndex().mainTag == original->getIndex().mainTag);
            ++original;
        }
    }
    return 0;
}
