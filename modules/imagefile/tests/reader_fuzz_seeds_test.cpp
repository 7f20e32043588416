// The seed corpora of the image_buffer_read, correction_map_read and exif_date_time fuzz targets, made by our
// own writers: one file of each format the buffer detects (behind a byte with the image index and flags),
// correction maps of both element sizes, origins and store formats, and date-time texts. The committed seeds
// must equal what the writers make today; with TKV_WRITE_FUZZ_SEEDS=1 the test writes them instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include <imagefile/correction_map/correction_map.h>
#include <imagefile/qvz/qvz_format.h>

#include <tkv_testing/seed_corpus.h>

#include "jpeg_test_support.h"
#include "png_test_fixture.h"
#include "qvz_test_support.h"

namespace {

using Bytes = std::vector<char>;

template <typename Source>
Bytes WithSelector(char selector, const Source& file) {
    // Sized first: GCC 12 at -O2 warns wrongly on inserting a range behind a one-element vector.
    Bytes bytes(1 + file.size());
    bytes[0] = selector;
    std::copy(file.begin(), file.end(), bytes.begin() + 1);
    return bytes;
}

Bytes Container(bool littleEndian, bool jqd) {
    auto buffer = qvz_test::NewBuffer();
    qvz_test::AddTagged(*buffer, QVZ_TAG_IR_PIXELS, 1, qvz_test::PixelBlock(4, 3));
    qvz_test::AddTagged(*buffer, 34, 1, qvz_test::Record(6));
    Bytes file = qvz_test::WriteImage(*buffer, {littleEndian, true});
    if (jqd) {
        std::memcpy(file.data(), "JQD", 4);
    }
    return file;
}

TEST(ReaderFuzzSeeds, ImageBufferReadMatchesTheWriters) {
    std::map<std::string, Bytes> seeds;
    seeds["container_be.bin"] = WithSelector(0, Container(false, false));
    seeds["container_le_second_image.bin"] = WithSelector(1, Container(true, false));
    seeds["jqd.bin"] = WithSelector(4, Container(false, true));
    seeds["jpeg.bin"] = WithSelector(0, jpeg_test::Encode(16, 8));
    png_test::Bytes rgb(3 * 4 * 2, 0x40);
    seeds["png.bin"] = WithSelector(4, png_test::MakePng(4, 2, 8, PNG_COLOR_TYPE_RGB, rgb));
    seeds["unknown.bin"] = WithSelector(0, std::string("not an image"));
    tkv_test::ExpectStoredSeeds("image_buffer_read", seeds, 8192);
}

TEST(ReaderFuzzSeeds, CorrectionMapReadMatchesTheWriter) {
    struct Case {
        const char* name;
        VEXO::CMap::MAP_TYPE_T type;
        VEXO::CMap::ORIGIN_T origin;
        VEXO::CMap::STORE_FORMAT_T store;
    };
    const Case cases[] = {
        {"words.qvz", VEXO::CMap::MAP_TYPE_3, VEXO::CMap::ORIGIN_TOP_LEFT, VEXO::CMap::STORE_UNCOMPRESSED},
        {"float.qvz", VEXO::CMap::MAP_TYPE_FLOAT, VEXO::CMap::ORIGIN_BOTTOM_RIGHT,
         VEXO::CMap::STORE_UNCOMPRESSED},
        {"type32.qvz", VEXO::CMap::MAP_TYPE_32, VEXO::CMap::ORIGIN_TOP_RIGHT, VEXO::CMap::STORE_UNCOMPRESSED},
        {"png.qvz", VEXO::CMap::MAP_TYPE_5, VEXO::CMap::ORIGIN_BOTTOM_LEFT, VEXO::CMap::STORE_PNG},
        {"jpeg_ls.qvz", VEXO::CMap::MAP_TYPE_5, VEXO::CMap::ORIGIN_TOP_LEFT, VEXO::CMap::STORE_JPEG_LS},
    };
    std::map<std::string, Bytes> seeds;
    for (const Case& c : cases) {
        VEXO::CVexoRect rect;
        rect.Set(2, 3, 9, 7);
        VEXO::CMap map(c.type, rect, CText("seed"), 4);
        map.Fill(0x0123);
        map.SetOrigin(c.origin);
        map.SetStoreFormat(c.store);
        VEXO::CVexoRect crop;
        crop.Set(3, 4, 8, 6);
        map.SetCropRect(crop);
        char* bytes = nullptr;
        unsigned size = 0;
        EXPECT_EQ(map.Write(&bytes, size), VEXO::RES_OK) << c.name;
        seeds[c.name] = Bytes(bytes, bytes + size);
        delete[] bytes;
    }
    const Bytes& words = seeds["words.qvz"];
    seeds["words_cut.qvz"] =
        Bytes(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(words.size() / 2));
    tkv_test::ExpectStoredSeeds("correction_map_read", seeds, 8192);
}

TEST(ReaderFuzzSeeds, ExifDateTimeMatches) {
    const std::map<std::string, std::string> seeds = {
        {"plain.txt", "2008:01:10 12:00:00"},
        {"leap_day_and_tail.txt", std::string("2024:02:29 23:59:59\0junk", 24)},
        {"not_leap.txt", "2023:02:29 00:00:00"},
        {"limits.txt", "9999:12:31 23:59:60"},
        {"leap_second.txt", "2016:12:31 23:59:60"},
        {"blank.txt", "    :  :     :  :  "},
    };
    tkv_test::ExpectStoredSeeds("exif_date_time", seeds, 64);
}

}  // namespace
