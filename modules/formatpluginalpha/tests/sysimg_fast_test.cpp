// SysImg fast path and part insertion: the same image as a full load, big-endian headers, unknown parts
// falling back to the full load, JPEG-LS IR parts, and malformed frames refused without touching the image.

#include <functional>

#include <formats/errors.h>
#include <imagefile/pixel_codecs.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

ImageSnapshot fullLoad(const Bytes& frame) {
    SysImg image;
    EXPECT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    return snapshot(image);
}

TEST(SysImgFast, GivesTheImageOfAFullLoad) {
    const auto frame = simulatorFrame();
    const auto expected = fullLoad(frame);
    for (const auto& bytes : {frame, swapHeaderAndIndex(frame)}) {
        SysImg image;
        ASSERT_FALSE(image.loadQvzFast(span<const unsigned char>(bytes)));
        const auto shot = snapshot(image);
        EXPECT_EQ(shot.ir, expected.ir);
        EXPECT_EQ(shot.visual, expected.visual);
        EXPECT_TRUE(image.isImageIR());
        EXPECT_EQ(image.getBasicImageData()->distrData.visualImage, 0);
    }
}

TEST(SysImgFast, UnknownPartFallsBackToTheFullLoad) {
    const auto frame = simulatorFrame();
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(
        buffer.ReadBuffer(reinterpret_cast<const char*>(frame.data()), static_cast<unsigned>(frame.size())),
        VEXO::RES_OK);
    const char text[] = "note";
    ASSERT_EQ(buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(50), 1, text, sizeof(text), 100,
                             VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    VEXO::CQVZfileFormat writer;
    writer.SetWriteLittleEndian(true);
    char* block = nullptr;
    unsigned size = 0;
    ASSERT_EQ(writer.WriteFile(buffer, &block, size), VEXO::RES_OK);
    const Bytes withUnknown(block, block + size);
    delete[] block;

    SysImg image;
    ASSERT_FALSE(image.loadQvzFast(span<const unsigned char>(withUnknown)));
    EXPECT_EQ(snapshot(image), fullLoad(withUnknown));
}

TEST(SysImgFast, JpegLsIrPartIsStoredRaw) {
    const auto frame = simulatorFrame();
    const auto ir = entryOf(frame, 1);
    const auto* raw = frame.data() + read<std::uint32_t>(frame, entryField(ir, 12));
    const auto rawSize = read<std::uint32_t>(frame, entryField(ir, 16));
    VEXO::CImageBuffer scratch;
    VEXO::CJPEGLScompress codec;
    unsigned char* coded = nullptr;
    unsigned length = rawSize;
    ASSERT_EQ(codec.CompressPixels(&coded, &length, raw, kIrSize.width, kIrSize.height, scratch, false),
              VEXO::RES_OK);
    const std::unique_ptr<unsigned char[]> owned(coded);
    tagVEXOFILEINDEX index{};
    index.mainTag = 1;
    index.subTag = 4;
    index.version = 100;
    index.dataSize = length;

    SysImg image;
    ASSERT_FALSE(image.insertIr(index, reinterpret_cast<const _geometric_info_t*>(coded)));
    std::uint16_t subTag = 0;
    VEXO::CResourceValue* value = nullptr;
    ASSERT_EQ(image.getImageBuffer().GetPartValue(QVZ_TAG_IR_PIXELS, value, &subTag), VEXO::RES_OK);
    EXPECT_EQ(subTag, 2);
    EXPECT_EQ(tagBytes(image.getImageBuffer(), 1), Bytes(raw, raw + rawSize));

    // A stream that does not decode is refused; the image keeps its pixels.
    const auto before = snapshot(image);
    std::vector<unsigned char> broken(owned.get(), owned.get() + length);
    std::fill(broken.begin() + 40, broken.end(), 0xFF);
    EXPECT_EQ(image.insertIr(index, reinterpret_cast<const _geometric_info_t*>(broken.data())),
              formats::make_error_code(errc::invalidPixelData));
    EXPECT_EQ(snapshot(image), before);
}

TEST(SysImgFast, LaterBasicUpdatesKeepTheImagesSettings) {
    const auto frame = simulatorFrame();
    const auto entry = entryOf(frame, 32);
    const auto offset = read<std::uint32_t>(frame, entryField(entry, 12));
    SysImg image;
    ASSERT_FALSE(image.loadQvzFast(span<const unsigned char>(frame)));
    std::vector<BASIC_IMAGE_DATA_T> records(3);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::memcpy(&records[i], frame.data() + offset, sizeof(BASIC_IMAGE_DATA_T));
        records[i].objectParams.emissivity = 0.5f + 0.1f * static_cast<float>(i);
    }
    QvzPart<BASIC_IMAGE_DATA_T> part;
    std::memcpy(&part.index, frame.data() + entryField(entry, 0), sizeof(part.index));
    part.data = &records[1];
    // The load took the frame's basic data: this is the first update that finds one, taken whole.
    ASSERT_FALSE(image.updateBasicData(part));
    EXPECT_FLOAT_EQ(image.getBasicImageData()->objectParams.emissivity, 0.6f);
    part.data = &records[2];
    ASSERT_FALSE(image.updateBasicData(part));
    EXPECT_FLOAT_EQ(image.getBasicImageData()->objectParams.emissivity, 0.6f);
}

TEST(SysImgFast, VisualPartGoesInWhole) {
    const auto header = VEXO::MakeGeometricInfo(5, 3, 3);
    Bytes block(VEXO::PixelBlockBytes(header));
    std::memcpy(block.data(), &header, sizeof(header));
    for (std::size_t i = sizeof(header); i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(i);
    }
    SysImg image;
    ASSERT_FALSE(image.insertDc(reinterpret_cast<const _geometric_info_t*>(block.data())));
    EXPECT_EQ(tagBytes(image.getImageBuffer(), 14), block);
    auto wrongSize = header;
    wrongSize.pixelSize = 2;
    EXPECT_EQ(image.insertDc(&wrongSize), formats::make_error_code(errc::invalidPixelData));
    EXPECT_EQ(tagBytes(image.getImageBuffer(), 14), block);
}

// Malformed frames: the fixed exception texts, or an error code; the loaded image stays as it was.
TEST(SysImgFast, MalformedFramesAreRefused) {
    const auto frame = simulatorFrame();
    const auto ir = entryOf(frame, 1);
    const auto visual = entryOf(frame, 14);
    const auto irOffset = read<std::uint32_t>(frame, entryField(ir, 12));
    const auto visualOffset = read<std::uint32_t>(frame, entryField(visual, 12));
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* thrown;  // null: an error code is returned
        std::error_code error;
    };
    const auto pixelError = formats::make_error_code(errc::invalidPixelData);
    const Case cases[] = {
        {"95 bytes", [](Bytes& b) { b.resize(95); }, "Invalid QVZ buffer", {}},
        {"no entries",
         [](Bytes& b) {
             b.resize(96);
             write<std::uint32_t>(b, 28, 0);
         },
         "Invalid QVZ buffer, no IR pixels found",
         {}},
        {"data past the end",
         [&](Bytes& b) { write<std::uint32_t>(b, entryField(ir, 16), 0x7FFFFFFF); },
         "Too many elements",
         {}},
        {"offset wraps 32 bits",
         [&](Bytes& b) {
             write<std::uint32_t>(b, entryField(ir, 12), 0xFFFFFFF0u);
             write<std::uint32_t>(b, entryField(ir, 16), 0x20);
         },
         "Too many elements",
         {}},
        {"more entries than room",
         [](Bytes& b) {
             b.resize(96);
             write<std::uint32_t>(b, 28, 2);
             write<std::uint16_t>(b, entryField(0, 0), 1);
             write<std::uint32_t>(b, entryField(0, 12), 0);
             write<std::uint32_t>(b, entryField(0, 16), 32);
         },
         "Invalid QVZ buffer - too many indices",
         {}},
        {"IR part shorter than its pixels",
         [&](Bytes& b) {
             write<std::uint32_t>(b, entryField(ir, 16), read<std::uint32_t>(b, entryField(ir, 16)) - 2);
         },
         nullptr, pixelError},
        {"IR part shorter than a header", [&](Bytes& b) { write<std::uint32_t>(b, entryField(ir, 16), 16); },
         nullptr, pixelError},
        {"IR pixels of 3 bytes", [&](Bytes& b) { write<std::uint16_t>(b, irOffset, 3); }, nullptr,
         pixelError},
        {"IR image of width 0", [&](Bytes& b) { write<std::uint16_t>(b, irOffset + 2, 0); }, nullptr,
         pixelError},
        {"JPEG-LS larger than a container",
         [&](Bytes& b) {
             write<std::uint16_t>(b, entryField(ir, 2), 4);
             write<std::uint16_t>(b, irOffset + 2, 65535);
             write<std::uint16_t>(b, irOffset + 4, 65535);
         },
         nullptr, pixelError},
        {"JPEG-LS stream that does not decode",
         [&](Bytes& b) { write<std::uint16_t>(b, entryField(ir, 2), 4); }, nullptr, pixelError},
        {"visual part shorter than its pixels",
         [&](Bytes& b) {
             write<std::uint32_t>(b, entryField(visual, 16),
                                  read<std::uint32_t>(b, entryField(visual, 16)) - 1);
         },
         nullptr, pixelError},
        {"visual pixels of 2 bytes", [&](Bytes& b) { write<std::uint16_t>(b, visualOffset, 2); }, nullptr,
         pixelError},
        {"short basic record",
         [&](Bytes& b) { write<std::uint32_t>(b, entryField(entryOf(b, 32), 16), 100); }, nullptr,
         make_error_code(VEXO::ERR_BAD_DATA)},
    };
    SysImg image;
    ASSERT_FALSE(image.loadQvzFast(span<const unsigned char>(frame)));
    const auto before = snapshot(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = frame;
        c.damage(bytes);
        if (c.thrown != nullptr) {
            try {
                (void)image.loadQvzFast(span<const unsigned char>(bytes));
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& error) {
                EXPECT_STREQ(error.what(), c.thrown);
            }
        } else {
            EXPECT_EQ(image.loadQvzFast(span<const unsigned char>(bytes)), c.error);
        }
        EXPECT_EQ(snapshot(image), before);
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test
