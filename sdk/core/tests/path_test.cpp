#include <morva/filesystem.h>
#include <morva/path.h>

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

namespace morva {
namespace {

constexpr auto generic = PathFormat::generic;
constexpr auto windows = PathFormat::windows;
const auto invalidFormat = static_cast<PathFormat>(7);

template <typename T>
std::string printed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(PathFormat, PrintsItsNameOrTheUnknownValue) {
    EXPECT_EQ(printed(generic), "PathFormat::generic");
    EXPECT_EQ(printed(windows), "PathFormat::windows");
    EXPECT_EQ(printed(invalidFormat), "Unknown PathFormat 7");
    EXPECT_EQ(printed(AnyPath("a/b", generic)), "\"a/b\"");
    EXPECT_EQ(printed(Filename("x.txt")), "x.txt");
}

TEST(PathFormat, UnknownFormatsAreRefused) {
    EXPECT_EQ(filesystem::getValidPathSeparators(windows), "\\/");
    for (auto call : {+[] { (void)filesystem::getValidPathSeparators(invalidFormat); },
                      +[] { (void)AnyPath::root(invalidFormat); },
                      +[] { (void)AnyPath("a/b", generic).convertFormat(invalidFormat); },
                      +[] { (void)filesystem::join(invalidFormat, "a", "b"); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid path format");
        }
    }
}

TEST(AnyPath, FilenameWithASeparatorIsRefusedNamingTheCharacter) {
    struct Case {
        const char* name;
        PathFormat format;
        const char* message;  // null when accepted
    };
    const Case cases[] = {
        {"a\\b", generic, nullptr},
        {"a\\b", windows, "Invalid filename, contains character '\\'"},
        {"dir/x", generic, "Invalid filename, contains character '/'"},
        {"dir/x", windows, "Invalid filename, contains character '/'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto build : {+[](const Case& k) { (void)AnyPath(Filename(k.name), k.format); },
                           +[](const Case& k) { (void)(AnyPath("base", k.format) / Filename(k.name)); }}) {
            if (c.message == nullptr) {
                EXPECT_NO_THROW(build(c));
                continue;
            }
            try {
                build(c);
                ADD_FAILURE() << "no exception";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

TEST(AnyPath, GuessFromAppliesThePrefixRuleFirst) {
    struct Case {
        const char* text;
        PathFormat fallback;
        PathFormat expected;
    };
    const Case cases[] = {
        {"\\share/dir", generic, windows},  // leading backslash
        {"C:\\dir", generic, windows},      // drive with backslash
        {"c:/dir\\x", generic, windows},    // drive with slash
        {"/dir\\x", windows, generic},      // leading slash wins over a later backslash
        {"dir\\sub/x", generic, windows},   // first separator found
        {"dir/sub\\x", windows, generic},   //
        {"C:", generic, generic},           // a bare drive has no separator
        {"name", windows, windows},         // fallback
        {"", generic, generic},             //
        {"1:\\x", generic, windows},        // not a drive letter, but the first separator is '\'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto path = AnyPath::guessFrom(c.text, c.fallback);
        EXPECT_EQ(path.getFormat(), c.expected);
        EXPECT_EQ(path.string(), c.text);
    }
}

TEST(AnyPath, RootAndConvertFormat) {
    EXPECT_EQ(AnyPath::root(generic), AnyPath("/", generic));
    EXPECT_EQ(AnyPath::root(windows), AnyPath("\\", windows));
    struct Case {
        const char* text;
        PathFormat from;
        PathFormat to;
        const char* expected;
    };
    const Case cases[] = {
        {"/a/b\\c", generic, windows, "\\a\\b\\c"},  // a backslash is a plain character in generic paths
        {"C:\\a/b\\", windows, generic, "C:/a/b/"},  // both windows separators become '/'
        {"C:\\a/b", windows, windows, "C:\\a/b"},    // same format: unchanged
        {"", generic, windows, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AnyPath(c.text, c.from).convertFormat(c.to), AnyPath(c.expected, c.to));
    }
}

TEST(AnyPath, SplitsAtTheLastSeparatorOfItsFormat) {
    struct Case {
        const char* text;
        PathFormat format;
        const char* base;
        const char* name;
    };
    const Case cases[] = {
        {"", generic, "", ""},
        {"file.txt", generic, "", "file.txt"},
        {"/", generic, "/", ""},
        {"\\", windows, "\\", ""},
        {"/a/b/c.jpg", generic, "/a/b", "c.jpg"},
        {"/a/b/", generic, "/a/b", ""},
        {"/top", generic, "", "top"},
        {"C:\\dir/sub\\x.bmp", windows, "C:\\dir/sub", "x.bmp"},
        {"C:\\dir/x.bmp", windows, "C:\\dir", "x.bmp"},
        {"dir\\x", generic, "", "dir\\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const AnyPath path(c.text, c.format);
        EXPECT_EQ(path.getBasepath(), AnyPath(c.base, c.format));
        EXPECT_EQ(path.getFilename(), Filename(c.name));
        const auto [base, name] = filesystem::splitPath(c.text, c.format);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(name, c.name);
    }
}

TEST(AnyPath, JoinsWithExactlyOneSeparatorInTheLeftFormat) {
    struct Case {
        AnyPath left;
        AnyPath right;
        AnyPath expected;
    };
    const Case cases[] = {
        {{"/a", generic}, {"b", generic}, {"/a/b", generic}},
        {{"/a/", generic}, {"b", generic}, {"/a/b", generic}},
        {{"/a", generic}, {"/b", generic}, {"/a/b", generic}},
        {{"/a/", generic}, {"/b", generic}, {"/a/b", generic}},
        {{"", generic}, {"/b", generic}, {"/b", generic}},
        {{"/a", generic}, {"", generic}, {"/a", generic}},
        {{"C:\\a", windows}, {"b/c", generic}, {"C:\\a\\b\\c", windows}},
        {{"C:\\a/", windows}, {"\\b", windows}, {"C:\\a/b", windows}},
        {{"/a", generic}, {"b\\c", windows}, {"/a/b/c", generic}},
        {{"/a", generic}, {"\\b", windows}, {"/a/b", generic}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left.string() + " / " + c.right.string());
        EXPECT_EQ(c.left / c.right, c.expected);
        EXPECT_EQ(AnyPath(c.left) / c.right, c.expected);
        AnyPath joined = c.left;
        joined /= c.right;
        EXPECT_EQ(joined, c.expected);
    }
    EXPECT_EQ(AnyPath::root(generic) / Filename("DCIM") / Filename("x.jpg"), AnyPath("/DCIM/x.jpg", generic));
    EXPECT_EQ(filesystem::join(windows, "C:", "dir"), "C:\\dir");
}

TEST(PathText, TrailingSeparatorsOfTheFormatAreRemoved) {
    using filesystem::removeTrailingSlash;
    EXPECT_EQ(removeTrailingSlash("/a/b//", generic), "/a/b");
    EXPECT_EQ(removeTrailingSlash("a\\b\\/", windows), "a\\b");
    EXPECT_EQ(removeTrailingSlash("a\\", generic), "a\\");
}

TEST(PathText, AnEndingSeparatorIsAddedOnlyWhenMissing) {
    using filesystem::enforceEndingSlash;
    EXPECT_EQ(enforceEndingSlash("/a", generic), "/a/");
    EXPECT_EQ(enforceEndingSlash("/a/", generic), "/a/");
    EXPECT_EQ(enforceEndingSlash("C:\\a", windows), "C:\\a\\");
    EXPECT_EQ(enforceEndingSlash("C:\\a/", windows), "C:\\a/");
    EXPECT_EQ(enforceEndingSlash("", generic), "/");
}

TEST(PathText, ParentAccessIsAWholeDotDotElement) {
    using filesystem::isAccessingParentDirectory;
    struct Case {
        const char* text;
        PathFormat format;
        bool expected;
    };
    const Case cases[] = {
        {"..", generic, true},       {"a/../b", generic, true},    {"a/..", generic, true},
        {"a\\..\\b", windows, true}, {"a\\..\\b", generic, false}, {"a/...b/..c", generic, false},
        {"..a/b..", generic, false}, {"", generic, false},         {"a//b", generic, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isAccessingParentDirectory(c.text, c.format), c.expected);
    }
}

TEST(PathText, HasExtensionUsesTheStandardRuleUpperCased) {
    const std::array<const char*, 2> images{".JPG", ".PNG"};
    struct Case {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"/a/IR_1.jpg", true}, {"x.Png", true},   {"x.jpeg", false}, {"x.jpg.txt", false},
        {".jpg", false},       {"..", false},     {".", false},      {"dir.jpg/", false},
        {"a.b/.png", false},   {"a/..jpg", true}, {"noext", false},  {"x.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(filesystem::hasExtension(std::string(c.path), images), c.expected);
        EXPECT_EQ(filesystem::hasExtension(AnyPath(c.path, generic), images), c.expected);
    }
    // The entries are compared as given, so lower-case entries never match.
    EXPECT_FALSE(filesystem::hasExtension(std::string("x.jpg"), {".jpg"}));
    EXPECT_TRUE(filesystem::hasExtension(Filename("pal.pal"), std::array<const char*, 1>{".PAL"}));
    // A windows path takes its last component at either separator.
    EXPECT_FALSE(filesystem::hasExtension(AnyPath("C:\\x.jpg\\file", windows), images));
    EXPECT_TRUE(filesystem::hasExtension(AnyPath("C:\\dir.x\\file.JPG", windows), images));
}

}  // namespace
}  // namespace morva
