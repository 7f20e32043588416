#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/text.h>

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using VEXO::CResourcePath;

TEST(CTextTest, NarrowAndWideFormsConvertOnDemand) {
    const CText narrow("gr\xc3\xbc\xc3\x9f");  // UTF-8
    EXPECT_STREQ(narrow.AsWChar(), L"gr\u00fc\u00df");
    const CText wide(L"\u00e9t\u00e9");
    EXPECT_STREQ(wide.AsChar(), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(wide.GetLength(), 3U);
    // Bytes that are no UTF-8 survive as Latin-1 characters instead of vanishing.
    EXPECT_STREQ(CText("a\xff").AsWChar(), L"a\u00ff");
    // A narrow and a wide text of the same characters are equal.
    EXPECT_EQ(CText("abc").Compare(CText(L"abc")), 0);
    EXPECT_EQ(CText(L"abc").Compare(CText(L"abd")), -1);
}

TEST(CTextTest, FormatFindAndReplace) {
    CText text;
    EXPECT_TRUE(text.IsEmpty());
    text.Format("%s-%d", "node", 42);
    EXPECT_EQ(text.Compare("node-42"), 0);
    EXPECT_EQ(text.ReverseFind('-'), 4);
    EXPECT_EQ(text.ReverseFind('x'), -1);
    text += ".suffix";
    EXPECT_EQ(text.Replace(".", "::"), 1);
    EXPECT_EQ(text.Compare("node-42::suffix"), 0);
}

TEST(CTextTest, TrimRightCutsFromTheEndAndStopsAtEmpty) {
    CText text("node-42::suffix");
    text.TrimRight(8);
    EXPECT_EQ(text.Compare("node-42"), 0);
    text.TrimRight(100);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CTextTest, MidAndComparisons) {
    EXPECT_EQ(CText("abcdef").Mid(2, 3).Compare("cde"), 0);
    EXPECT_EQ(CText("abc").Mid(9).Compare(""), 0);
    EXPECT_EQ(CText("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CText("abc").Compare(static_cast<const char*>(nullptr)), -1);
}

TEST(CTextTest, ConcatenationAcrossFormsAndNumbers) {
    EXPECT_EQ((CText("a") + "b" + CText(L"c")).Compare("abc"), 0);
    EXPECT_EQ(CText(L"w").operator+=("x").Compare(L"wx"), 0);
    CText number;
    EXPECT_EQ(number.FromNumber(-17).Compare("-17"), 0);
}

TEST(CTextTest, MoveLeavesSourceEmpty) {
    CText source("moved");
    CText target(std::move(source));
    EXPECT_EQ(target.Compare("moved"), 0);
    EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move): the contract under test
    CText assigned;
    assigned = std::move(target);
    EXPECT_TRUE(target.IsEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assigned.Compare("moved"), 0);
    CText nulled("x");
    nulled = static_cast<const char*>(nullptr);
    EXPECT_TRUE(nulled.IsEmpty());
}

struct JoinCase {
    const char* base;
    const char* other;
    const char* appended;
    const char* inserted;  // other put in front of base
};

void PrintTo(const JoinCase& c, std::ostream* out) {
    *out << c.base << " + " << c.other;
}

class PathJoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoinTest, AppendAndInsert) {
    const JoinCase& c = GetParam();
    CResourcePath appended(c.base);
    EXPECT_EQ(appended.Append(CResourcePath(c.other)), VEXO::RES_OK);
    EXPECT_STREQ(appended.AsChar(), c.appended);
    CResourcePath inserted(c.base);
    EXPECT_EQ(inserted.Insert(CResourcePath(c.other)), VEXO::RES_OK);
    EXPECT_STREQ(inserted.AsChar(), c.inserted);
}

INSTANTIATE_TEST_SUITE_P(Table, PathJoinTest,
                         ::testing::Values(JoinCase{"a.b", "c", "a.b.c", "c.a.b"},
                                           JoinCase{".a", "b.c", ".a.b.c", ".b.c.a"},
                                           JoinCase{".", "x", ".x", ".x"}, JoinCase{".", ".x", ".x", ".x"},
                                           JoinCase{".a", ".b", ".a.b", ".b.a"}, JoinCase{"a", "", "a", "a"},
                                           JoinCase{"", "a", "a", "a"},
                                           JoinCase{".image.sysimg.alarms.humidity.1", "registry",
                                                    ".image.sysimg.alarms.humidity.1.registry",
                                                    ".registry.image.sysimg.alarms.humidity.1"}));

TEST(CResourcePathTest, CompareStartOverTheShorterText) {
    struct Case {
        const char* path;
        const char* prefix;
        bool agrees;
    };
    for (const Case& c : {Case{"registry.x.y", "registry", true}, Case{"registry", "registry", true},
                          Case{"", "registry", true}, Case{"reg", "registry", true},
                          Case{"x.registry", "registry", false}, Case{".registry", "registry", false}}) {
        EXPECT_EQ(CResourcePath(c.path).CompareStart(CResourcePath(c.prefix)) == 0, c.agrees) << c.path;
    }
}

TEST(CResourcePathTest, KindLevelsAndElements) {
    const CResourcePath path(".a.bb.c");
    EXPECT_EQ(path.Type(), CResourcePath::ABSOLUTE_PATH);
    EXPECT_EQ(CResourcePath("a").Type(), CResourcePath::RELATIVE_PATH);
    EXPECT_EQ(path.GetLevelsDown(), 3U);
    EXPECT_EQ(CResourcePath(".").GetLevelsDown(), 0U);
    CText element;
    unsigned position = 0;
    ASSERT_EQ(path.GetPathChunk(1, element, position), VEXO::RES_OK);
    EXPECT_EQ(element.Compare("bb"), 0);
    EXPECT_EQ(position, 3U);
    EXPECT_EQ(path.GetPathChunk(3, element, position), VEXO::ERR_NOT_FOUND);
}

TEST(CResourcePathTest, StrippingKeepsTheNameTheParentOrTheRest) {
    const CResourcePath path(".a.bb.c");
    CResourcePath name(path);
    name.StripPath();
    EXPECT_STREQ(name.AsChar(), "c");
    CResourcePath parent(path);
    parent.StripName();
    EXPECT_STREQ(parent.AsChar(), ".a.bb");
    CResourcePath noDot("x");
    noDot.StripName();
    EXPECT_STREQ(noDot.AsChar(), "");
    CResourcePath stripped(path);
    stripped.StripBeginning(2);
    EXPECT_STREQ(stripped.AsChar(), ".c");
}

TEST(CResourcePathTest, RelativeAndAbsoluteFormsDifferInTheLeadingDot) {
    CResourcePath relative(".a.bb.c");
    relative.MakeRelative();
    EXPECT_STREQ(relative.AsChar(), "a.bb.c");
    relative.MakeAbsolute();
    EXPECT_STREQ(relative.AsChar(), ".a.bb.c");
}

TEST(CResourcePathTest, MadeFromANumberOrATextValue) {
    EXPECT_STREQ(CResourcePath(7U).AsChar(), "7");
    EXPECT_STREQ(CResourcePath(VEXO::CResourceValue("v.w")).AsChar(), "v.w");
}

TEST(CResourcePathTest, SubtractTakesOneJoiningDot) {
    CResourcePath inside(".cam.x.y");
    inside.Subtract(CResourcePath("cam"));
    EXPECT_STREQ(inside.AsChar(), ".x.y");
    CResourcePath front("registry.x.y");
    front.Subtract(CResourcePath("registry"));
    EXPECT_STREQ(front.AsChar(), ".x.y");
    CResourcePath missing("a.b");
    EXPECT_EQ(missing.Subtract(CResourcePath("z")), VEXO::ERR_NOT_FOUND);
}
