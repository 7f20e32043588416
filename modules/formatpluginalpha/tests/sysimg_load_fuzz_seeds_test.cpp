// The seed corpus of the sysimg_load fuzz target, made by the container builder and the adapter's own
// stores: a builder container, the container writer's big-endian form, a JPEG carrier and a container with
// text annotations. The committed seeds must equal what the writers make today; with TKV_WRITE_FUZZ_SEEDS=1
// the test writes them instead.

#include <map>
#include <string>

#include <imagefile/system_image/textcomment_data.h>
#include <qvz/qvz_builder.h>
#include <tkv_testing/seed_corpus.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

Bytes stored(const SysImg& image, image::FileFormat format, GeometricInfoPtr picture = nullptr) {
    std::vector<char> bytes;
    EXPECT_FALSE(image.storeImage(bytes, std::move(picture), format));
    return {bytes.begin(), bytes.end()};
}

// The dump time in the text-comment block, fixed so that the seed does not change with the clock (the
// container's part checksums are made when it is stored).
void fixDumpTime(SysImg& image) {
    auto* part = dynamic_cast<CTextCommentData*>(image.getSystemImage()->GetPart(SYSIMG_TEXT_COMMENT_DATA));
    ASSERT_NE(part, nullptr);
    const auto* begin = static_cast<const char*>(part->GetDataBlockBasePtr());
    std::string block(begin, begin + part->GetDataBlockSize());
    const std::string marker = "# Generated at ";
    const auto at = block.find(marker);
    ASSERT_NE(at, std::string::npos);
    block.replace(at + marker.size(), 19, "2000-01-01 00:00:00");
    VEXO::CResourceValue value(block.data(), static_cast<unsigned>(block.size()),
                               VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE,
                               records::kTextCommentRevision);
    ASSERT_EQ(part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
}

TEST(SysImgLoadFuzzSeeds, CorpusMatchesTheWriters) {
    const auto frame = qvz::allocateQvz("seed", Size{6, 4}, Size{3, 2}, qvz::AllocatePart::basicData, {});
    SysImg image;
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    const auto* header = image.getGeometricInfo();
    ASSERT_NE(header, nullptr);
    auto picture = allocateGeometricInfo(static_cast<int>(VEXO::PixelBytes(VEXO::MakeGeometricInfo(6, 4, 3))),
                                         VEXO::MakeGeometricInfo(6, 4, 3));
    std::memset(picture.get() + 1, 0x80, VEXO::PixelBytes(*picture));
    std::map<std::string, Bytes> seeds{
        {"builder.qvz", frame},
        {"big_endian.qvz", stored(image, image::FileFormat::qvz)},
        {"carrier.jpg", stored(image, image::FileFormat::jpeg, std::move(picture))},
    };
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"site", "Hall 3"}, {"", "tab\there\r"}, {"#[x]=", "Grüße \\ 😀"}};
    image.setTextAnnotations(pairs);
    fixDumpTime(image);
    seeds.emplace("text_comments.qvz", stored(image, image::FileFormat::qvz));
    tkv_test::ExpectStoredSeeds("sysimg_load", seeds, 16384);

    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        SysImg loaded;
        EXPECT_FALSE(loaded.loadImage(span<const unsigned char>(bytes), true));
        EXPECT_TRUE(loaded.isImageIR());
        EXPECT_EQ(loaded.getTextAnnotations().size(), name == "text_comments.qvz" ? pairs.size() : 0u);
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test
