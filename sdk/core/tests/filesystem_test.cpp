#include <morva/filesystem.h>

#include <tkv_testing/temp_folder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace morva::filesystem {
namespace {

using tkv_test::TempFolder;

TEST(Filesystem, JoinsHostPathsWithExactlyOneSlash) {
    struct Case {
        const char* base;
        const char* tail;
        const char* expected;
    };
    const Case cases[] = {
        {"", "b", "b"},     {"a", "", "a"},      {"a", "b", "a/b"},     {"a/", "b", "a/b"},
        {"a", "/b", "a/b"}, {"a/", "/b", "a/b"}, {"/", "/etc", "/etc"}, {"a/b", "c/d.txt", "a/b/c/d.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.tail);
        EXPECT_EQ(join(c.base, c.tail), std::filesystem::path(c.expected));
    }
}

TEST(Filesystem, PathTextHelpers) {
    EXPECT_EQ(toPath("dir/ü.txt").string(), "dir/ü.txt");
    EXPECT_EQ(toUtf8(std::filesystem::path("a\\b")), "a\\b");
    EXPECT_EQ(getFileExtension("/a/b.tar.gz"), ".gz");
    EXPECT_EQ(getFileExtension("/a.b/c"), "");
    EXPECT_EQ(getFileExtension("libx.so.1"), ".1");
    EXPECT_EQ(removeFileExtension("/a.b/c.txt"), "/a.b/c");
    EXPECT_EQ(removeFileExtension("/a.b/c"), "/a.b/c");
    // A host path splits at either separator.
    EXPECT_EQ(splitPath(std::filesystem::path("a/b\\c")),
              std::make_pair(std::string("a/b"), std::string("c")));
    EXPECT_EQ(splitPath(std::filesystem::path("")), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(splitPath(std::filesystem::path("/")), std::make_pair(std::string("/"), std::string()));
}

TEST(Filesystem, ExecutableDirectoryHoldsTheTestBinary) {
    const auto folder = getExecutableDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "tkv_core_tests"));
}

// Sets or clears an environment variable for the scope of the test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }

private:
    void set(const char* value) {
        if (value) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Filesystem, TempDirectoryFollowsTheEnvironmentOrder) {
    struct Case {
        const char* tmpdir;
        const char* tmp;
        const char* temp;
        const char* expected;
    };
    const Case cases[] = {
        {"/t1", "/t2", "/t3", "/t1"}, {nullptr, "/t2", "/t3", "/t2"},      {nullptr, nullptr, "/t3", "/t3"},
        {"", "/t2", nullptr, "/t2"},  {nullptr, nullptr, nullptr, "/tmp"},
    };
    for (const auto& c : cases) {
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        ScopedEnv tmp("TMP", c.tmp);
        ScopedEnv temp("TEMP", c.temp);
        EXPECT_EQ(getTempDirectory(), std::filesystem::path(c.expected));
    }
}

TEST(Filesystem, CreateAndDeleteDirectories) {
    TempFolder folder;
    EXPECT_EQ(createDirectories(""), std::error_code(ENOENT, std::generic_category()));
    const auto deep = folder / "a/b/c";
    EXPECT_FALSE(createDirectories(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_FALSE(createDirectories(deep)) << "an existing folder is success";

    ASSERT_FALSE(writeFile(folder / "file", Bytes{}));
    EXPECT_TRUE(createDirectories(folder / "file")) << "a file is in the way";
    EXPECT_TRUE(createDirectories(folder / "file/sub"));

    EXPECT_FALSE(deleteDirectory(folder / "a"));
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    EXPECT_FALSE(deleteDirectory(folder / "missing"));
}

TEST(Filesystem, ListsEveryEntryWithItsOwnType) {
    TempFolder folder;
    const std::vector<std::uint8_t> bytes(1234, 7);
    ASSERT_FALSE(writeFile(folder / "data.bin", bytes));
    ASSERT_FALSE(createDirectories(folder / "sub"));
    std::filesystem::create_directory_symlink(folder / "sub", folder / "link");

    const auto listing = getFilesInDirectory(folder.path());
    ASSERT_TRUE(listing.hasValue()) << listing.error().message();
    std::vector<std::string> names;
    for (const auto& entry : *listing) {
        names.push_back(entry.name.string());
        EXPECT_EQ(entry.path, folder.path() / entry.name);
        if (entry.name == "data.bin") {
            EXPECT_EQ(entry.size, bytes.size());
            EXPECT_FALSE(entry.isDirectory);
            const auto age = std::chrono::system_clock::now() - entry.modificationTime;
            EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(5));
        } else {
            EXPECT_TRUE(entry.isDirectory == (entry.name != "link")) << entry.name;
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "data.bin", "link", "sub"}));
}

TEST(Filesystem, ListingAMissingFolderOrAFileFailsWithItsReason) {
    TempFolder folder;
    ASSERT_FALSE(writeFile(folder / "data.bin", std::vector<std::uint8_t>(4, 7)));
    EXPECT_EQ(getFilesInDirectory(folder / "missing").error(),
              std::error_code(ENOENT, std::generic_category()));
    EXPECT_EQ(getFilesInDirectory(folder / "data.bin").error(),
              std::error_code(ENOTDIR, std::generic_category()));
}

TEST(Filesystem, WritesAndReadsWholeFiles) {
    TempFolder folder;
    const std::string text("first\0second", 12);
    const auto file = folder / "text.bin";
    ASSERT_FALSE(writeFile(file, Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    EXPECT_EQ(readFileString(file).value(), text);
    EXPECT_EQ(readFile(file).value(), std::vector<char>(text.begin(), text.end()));
    // Rewriting truncates.
    ASSERT_FALSE(writeFile(file, std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(readFileU8(file).value(), (std::vector<std::uint8_t>{1, 2}));

    // Files that report no size still read to their end.
    EXPECT_FALSE(readFileString("/proc/self/status").value().empty());

    EXPECT_EQ(readFileU8(folder / "missing").error(), std::error_code(ENOENT, std::generic_category()));
    EXPECT_EQ(readFile(folder.path()).error(), std::error_code(EISDIR, std::generic_category()));
}

TEST(Filesystem, WriteFailuresAreNeverSuccess) {
    TempFolder folder;
    const std::vector<std::uint8_t> bytes(4096, 1);
    const auto onFolder = writeFile(folder.path(), bytes);
    EXPECT_EQ(onFolder, std::error_code(EISDIR, std::generic_category()));
    EXPECT_EQ(onFolder.category(), std::generic_category());
    EXPECT_TRUE(writeFile(folder / "missing/file", bytes));

    const auto full = writeFile("/dev/full", bytes);
    EXPECT_TRUE(full == std::errc::no_space_on_device || full == std::errc::io_error) << full.message();
}

}  // namespace
}  // namespace morva::filesystem
