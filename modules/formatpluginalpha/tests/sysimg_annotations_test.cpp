// SysImg text annotations: awkward keys and values come back byte for byte from the part's block, from a
// stored and reloaded container and from a resource tree; fields the tree text cannot carry are refused
// before anything is written.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <imagefile/system_image/textcomment_data.h>
#include <vexo/server_resource_tree.h>

#include "sysimg_test_support.h"
#include "sysimg_text_comments.h"

namespace morva::formats::alpha::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

const Pairs& awkwardPairs() {
    static const Pairs pairs{
        {"site", "Hall 3"},
        {"cr", "a\rb\r"},
        {"tab\tkey", "\tvalue\t"},
        {"back\\slash", "\\0041 \\x41 \\\\ \\"},
        {"#hash", "# not a comment"},
        {"[section]", "[x"},
        {"key=value", "=="},
        {"", ""},
        {"empty value", ""},
        {"", "empty key"},
        {"  spaced  ", " . entry delete "},
        {"Grüße €", "温度 😀 \x7f\x01"},
        {"site", "same key again"},
    };
    return pairs;
}

Pairs storedAndReloaded(const SysImg& image) {
    std::vector<char> bytes;
    EXPECT_FALSE(image.storeImage(bytes, nullptr, image::FileFormat::qvz));
    SysImg reloaded;
    EXPECT_FALSE(reloaded.loadImage(
        span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), true));
    return reloaded.getTextAnnotations();
}

class SysImgAnnotations : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    SysImg image;
};

TEST_F(SysImgAnnotations, AwkwardTextsComeBackAfterAStoreAndReload) {
    EXPECT_TRUE(image.getTextAnnotations().empty());
    image.setTextAnnotations(awkwardPairs());
    EXPECT_EQ(image.getTextAnnotations(), awkwardPairs());
    EXPECT_EQ(storedAndReloaded(image), awkwardPairs());

    // A second list replaces the first completely.
    const Pairs shorter{{"only", "one"}};
    image.setTextAnnotations(shorter);
    EXPECT_EQ(storedAndReloaded(image), shorter);
}

TEST_F(SysImgAnnotations, RefusedFieldsWriteNothing) {
    const std::string tooLong(kMaxTextAnnotationBytes + 1, 'a');
    const struct {
        Pairs pairs;
        const char* what;  // null: only the exception type is checked
    } cases[] = {
        {{{"a\"b", "x\ny"}}, "Field a\"b contains invalid character: \""},  // the key is checked first
        {{{"ok", "x\ny"}}, "Field x\ny contains invalid character: \\n"},
        {{{"ok", "ok"}, {std::string("nul\0", 4), "v"}}, nullptr},
        {{{"ok", "\xff"}}, "Field \xff contains invalid character: \\xff"},
        {{{"ok", "a\x80"}}, nullptr},             // a stray follower byte
        {{{"ok", "\xed\xa0\x80"}}, nullptr},      // a surrogate
        {{{"ok", "\xc0\xaf"}}, nullptr},          // an overlong form
        {{{"ok", "\xe2\x82"}}, nullptr},          // cut by the end
        {{{"ok", "\xf4\x90\x80\x80"}}, nullptr},  // above U+10FFFF
        {{{"ok", tooLong}}, nullptr},
        {Pairs(kMaxTextAnnotations + 1), nullptr},
    };
    const Pairs kept{{"kept", "as it was"}};
    image.setTextAnnotations(kept);
    for (const auto& [pairs, what] : cases) {
        SCOPED_TRACE(pairs.empty() ? std::string() : pairs.back().second.substr(0, 16));
        try {
            image.setTextAnnotations(pairs);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            if (what != nullptr) {
                EXPECT_STREQ(error.what(), what);
            }
        }
        EXPECT_EQ(image.getTextAnnotations(), kept);
    }
}

TEST_F(SysImgAnnotations, EmptyListStoresAHeaderAndAnEmptyList) {
    auto* part = dynamic_cast<CTextCommentData*>(image.getSystemImage()->GetPart(SYSIMG_TEXT_COMMENT_DATA));
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(VEXO::SetTextComments(*part, {}), VEXO::RES_OK);
    const auto* block = static_cast<const unsigned char*>(part->GetDataBlockBasePtr());
    ASSERT_GE(part->GetDataBlockSize(), sizeof(TEXTCOMMENT_HEADER_T));
    TEXTCOMMENT_HEADER_T header;
    std::memcpy(&header, block, sizeof(header));
    EXPECT_EQ(header.endianTest, 0x35);
    EXPECT_EQ(header.format, 1);
    EXPECT_EQ(header.noOfStringPairs, 0);
    EXPECT_EQ(header.maxStrLen, 100);
    EXPECT_TRUE(image.getTextAnnotations().empty());
    EXPECT_TRUE(storedAndReloaded(image).empty());
}

TEST(SysImgAnnotationsInTree, ListLivesInTheTreeAndIsReplaced) {
    SysImg image(std::make_unique<VEXO::CServerResourceTree>());
    EXPECT_TRUE(image.getTextAnnotations().empty());
    image.setTextAnnotations(awkwardPairs());
    EXPECT_EQ(image.getTextAnnotations(), awkwardPairs());
    auto [result, pairs] = VEXO::GetTextComments(*image.getSystemImage()->GetContainer()->GetResourceTree(),
                                                 ".image.sysimgInstances.main.textComments.curr");
    EXPECT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(pairs, awkwardPairs());
    const Pairs shorter{{"only", "one"}};
    image.setTextAnnotations(shorter);
    EXPECT_EQ(image.getTextAnnotations(), shorter);
}

TEST(SysImgAnnotationsInTree, MissingListIsACode) {
    VEXO::CServerResourceTree tree;
    EXPECT_NE(VEXO::GetTextComments(tree, ".no.such.list").first, VEXO::RES_OK);
    EXPECT_NE(VEXO::SetTextComments(tree, {{"a", "b"}}, ".no.such.list"), VEXO::RES_OK);
}

}  // namespace
}  // namespace morva::formats::alpha::test
