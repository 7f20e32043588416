#include <vexo/platform/directory.h>
#include <vexo/platform/files.h>
#include <vexo/platform/library.h>
#include <vexo/platform/threads.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <tkv_testing/temp_folder.h>

namespace {

namespace fs = std::filesystem;
using tkv_test::TempFolder;

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The path of name in dir widened byte by byte: for ASCII names (the folder itself is ASCII).
std::wstring Wide(const TempFolder& dir, const std::string& name) {
    return Widen(dir.file(name));
}

TEST(PlatformFiles, WrittenBytesReadBackAfterSeeks) {
    TempFolder dir;
    const std::wstring path = Wide(dir, "data") + L"\u00e9.bin";
    std::FILE* file = FCreateFile(path.c_str(), VEXO::FILE_ACCESS_READ | VEXO::FILE_ACCESS_WRITE, 0, nullptr,
                                  VEXO::CREATE_NEW_FILE, 0, nullptr);
    ASSERT_NE(file, nullptr);
    std::uint32_t count = 0;
    EXPECT_NE(FWriteFile(file, "0123456789", 10, &count, nullptr), 0);
    EXPECT_EQ(count, 10u);

    std::int32_t high = 0;
    EXPECT_EQ(FSetFilePointer(file, -4, nullptr, VEXO::FILE_END_ORIGIN), 6u);
    EXPECT_EQ(FSetFilePointer(file, 2, &high, VEXO::FILE_BEGIN_ORIGIN), 2u);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(FSetFilePointer(file, 1, nullptr, VEXO::FILE_CURRENT_ORIGIN), 3u);
    EXPECT_EQ(FSetFilePointer(file, 0, nullptr, 7), VEXO::INVALID_FILE_POSITION);

    char block[8] = {};
    EXPECT_NE(FReadFile(file, block, 4, &count, nullptr), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(block, 4), "3456");
    EXPECT_NE(FReadFile(file, block, 8, &count, nullptr), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_NE(FReadFile(file, block, 8, &count, nullptr), 0);  // end of file still answers non-zero
    EXPECT_EQ(count, 0u);
    EXPECT_NE(FReadFile(file, block, 0, &count, nullptr), 0);
    EXPECT_EQ(FReadFile(nullptr, block, 8, &count, nullptr), 0);
    EXPECT_EQ(FSyncFile(file), 0);
    std::fclose(file);
    EXPECT_EQ(fsize(dir.file("data\xC3\xA9.bin").c_str()), 10u);
}

TEST(PlatformFiles, AnExistingFileIsNotCreatedAnewButOpensForReading) {
    TempFolder dir;
    const std::wstring path = Wide(dir, "data") + L"\u00e9.bin";
    WriteText(dir.file("data\xC3\xA9.bin"), "0123456789");
    EXPECT_EQ(
        FCreateFile(path.c_str(), VEXO::FILE_ACCESS_WRITE, 0, nullptr, VEXO::CREATE_NEW_FILE, 0, nullptr),
        nullptr);
    EXPECT_EQ(errno, EEXIST);
    std::FILE* file =
        FCreateFile(path.c_str(), VEXO::FILE_ACCESS_READ, 0, nullptr, VEXO::OPEN_EXISTING_FILE, 0, nullptr);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(PlatformFiles, RefusedRequests) {
    TempFolder dir;
    const std::wstring path = Wide(dir, "kinds.txt");
    EXPECT_EQ(
        FCreateFile(path.c_str(), VEXO::FILE_ACCESS_READ, 0, nullptr, VEXO::OPEN_EXISTING_FILE, 0, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), 2);
    EXPECT_EQ(FCreateFile(path.c_str(), 0, 0, nullptr, VEXO::OPEN_ALWAYS_FILE, 0, nullptr), nullptr);
    EXPECT_EQ(FCreateFile(path.c_str(), VEXO::FILE_ACCESS_READ, 0, nullptr, 9, 0, nullptr), nullptr);
    EXPECT_EQ(FCreateFile(path.c_str(), VEXO::FILE_ACCESS_READ, 0, nullptr, VEXO::TRUNCATE_EXISTING_FILE, 0,
                          nullptr),
              nullptr);
    EXPECT_EQ(FCreateFile(nullptr, VEXO::FILE_ACCESS_READ, 0, nullptr, VEXO::OPEN_ALWAYS_FILE, 0, nullptr),
              nullptr);
    EXPECT_FALSE(fs::exists(dir.path() / "kinds.txt"));
}

TEST(PlatformFiles, CreateAlwaysReplacesTheContent) {
    TempFolder dir;
    const std::wstring path = Wide(dir, "kinds.txt");
    WriteText(dir.path() / "kinds.txt", "old content");
    std::FILE* file =
        FCreateFile(path.c_str(), VEXO::FILE_ACCESS_WRITE, 0, nullptr, VEXO::CREATE_ALWAYS_FILE, 0, nullptr);
    ASSERT_NE(file, nullptr);
    FWriteFile(file, "new", 3, nullptr, nullptr);
    std::fclose(file);
    EXPECT_EQ(ReadText(dir.path() / "kinds.txt"), "new");
}

// A directory chain below dir that leaves between 101 and 200 bytes for a last name in a 4,095-byte path.
std::string DeepDirectory(const TempFolder& dir) {
    std::string path = dir.path().string();
    while (VEXO::kMaxPathBytes - (path.size() + 1) > 200) {
        path += "/" + std::string(100, 'd');
    }
    fs::create_directories(path);
    return path + "/";
}

// A deep folder with room left for a last name that just fits the longest path.
class PlatformLongPath : public ::testing::Test {
protected:
    static std::FILE* CreateAlways(const std::wstring& path) {
        return FCreateFile(path.c_str(), VEXO::FILE_ACCESS_WRITE, 0, nullptr, VEXO::CREATE_ALWAYS_FILE, 0,
                           nullptr);
    }

    TempFolder dir;
    const std::string deep = DeepDirectory(dir);
    const std::size_t room = VEXO::kMaxPathBytes - deep.size();
    const std::wstring exact = Widen(deep) + std::wstring(room, L'a');
    const std::wstring tooLong = exact + L"a";
};

TEST_F(PlatformLongPath, OneByteTooLongIsRefusedByEveryCallNotCut) {
    EXPECT_EQ(CreateAlways(tooLong), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(fs::exists(deep + std::string(room, 'a')));  // not created under a cut name
    std::FILE* file = CreateAlways(exact);
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    EXPECT_EQ(FDeleteFile(tooLong.c_str()), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(FMoveFile(exact.c_str(), tooLong.c_str()), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(fs::exists(deep + std::string(room, 'a')));
    EXPECT_EQ(_wfmkdir(tooLong.c_str()), ENAMETOOLONG);
    EXPECT_EQ(_wfdeletepath(tooLong.c_str(), false), ENAMETOOLONG);
    EXPECT_EQ(FLoadLibrary(tooLong.c_str()), nullptr);
    EXPECT_NE(FDeleteFile(exact.c_str()), 0);
}

// Characters count with their UTF-8 length: U+00E9 takes 2 bytes.
TEST_F(PlatformLongPath, CharactersCountWithTheirUtf8Length) {
    const std::wstring wideExact =
        Widen(deep) + std::wstring(room % 2, L'a') + std::wstring(room / 2, L'\u00e9');
    EXPECT_EQ(CreateAlways(wideExact + L"\u00e9"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(fs::is_empty(deep));
    std::FILE* file = CreateAlways(wideExact);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(PlatformFiles, ACharacterWithoutAUtf8FormIsRefused) {
    TempFolder dir;
    EXPECT_EQ(FDeleteFile((Wide(dir, "x") + L"\xD800").c_str()), 0);
    EXPECT_EQ(errno, EILSEQ);
}

TEST(PlatformFiles, MoveAndDelete) {
    TempFolder dir;
    WriteText(dir.path() / "a.txt", "abc");
    EXPECT_EQ(FMoveFile(Wide(dir, "a.txt").c_str(), Wide(dir, "b.txt").c_str()), 1);
    EXPECT_EQ(FMoveFile(Wide(dir, "a.txt").c_str(), Wide(dir, "c.txt").c_str()), 0);
    EXPECT_EQ(GetLastError(), 2);
    EXPECT_EQ(fmove(dir.file("b.txt").c_str(), dir.file("c.txt").c_str()), 0);
    EXPECT_EQ(fmove(dir.file("b.txt").c_str(), dir.file("d.txt").c_str()), ENOENT);
    EXPECT_EQ(FSyncPath(dir.file("c.txt").c_str()), 0);
    EXPECT_EQ(FSyncDirectory(dir.file("").c_str()), 0);
    EXPECT_EQ(FSyncDirectory(dir.file("c.txt").c_str()), ENOTDIR);
    EXPECT_EQ(fsize(dir.file("c.txt").c_str()), 3u);
    EXPECT_EQ(fsize(dir.file("missing").c_str()), 0u);
    EXPECT_EQ(fsize(dir.file("").c_str()), 0u);
    EXPECT_EQ(fdelete(dir.file("c.txt").c_str()), 0);
    EXPECT_EQ(fdelete(dir.file("c.txt").c_str()), ENOENT);
    WriteText(dir.path() / "e.txt", "e");
    EXPECT_NE(FDeleteFile(Wide(dir, "e.txt").c_str()), 0);
    EXPECT_EQ(FDeleteFile(Wide(dir, "e.txt").c_str()), 0);
    EXPECT_EQ(fdelete(nullptr), EINVAL);
}

TEST(PlatformDirectories, MakeCopyAndDelete) {
    TempFolder dir;
    EXPECT_EQ(_wfmkdir(Wide(dir, "a/b/c").c_str()), 0);
    EXPECT_EQ(_wfmkdir(Wide(dir, "a/b/c/").c_str()), 0);  // existing is fine
    EXPECT_EQ(fs::status(dir.path() / "a/b/c").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(_wfcreatedir(Wide(dir, "x/y").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "x/y"));
    WriteText(dir.path() / "a/file", "f");
    EXPECT_EQ(_wfmkdir(Wide(dir, "a/file/sub").c_str()), ENOTDIR);

    WriteText(dir.path() / "a/b/c/leaf.txt", "leaf");
    fs::create_symlink("/nonexistent-target", dir.path() / "a/b/link");
    EXPECT_EQ(_wfcopydir(Wide(dir, "a").c_str(), Wide(dir, "copy/of/a").c_str()), 0);
    EXPECT_EQ(ReadText(dir.path() / "copy/of/a/b/c/leaf.txt"), "leaf");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "copy/of/a/b/link"));
    EXPECT_EQ(_wfcopydir(Wide(dir, "a/file").c_str(), Wide(dir, "z").c_str()), ENOTDIR);
    EXPECT_EQ(_wfcopydir(Wide(dir, "a").c_str(), Wide(dir, "a/b/inner").c_str()), EINVAL);
    EXPECT_EQ(_wfcopydir(Wide(dir, "a/b/..").c_str(), Wide(dir, "a").c_str()), EINVAL);
    EXPECT_FALSE(fs::exists(dir.path() / "a/b/inner"));
    EXPECT_EQ(_wfcopydir(Wide(dir, "a/b").c_str(), Wide(dir, "a/bb").c_str()), 0);  // a sibling, not inside

    EXPECT_EQ(_wfdeletedir(Wide(dir, "copy").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "copy"));
    EXPECT_EQ(_wfdeletedir(Wide(dir, "copy").c_str()), ENOENT);
    EXPECT_EQ(_wfdeletedir(Wide(dir, "a/file").c_str()), ENOTDIR);
}

TEST(PlatformDirectories, DeletePathRemovesEmptyParentsUpwards) {
    TempFolder dir;
    fs::create_directories(dir.path() / "keep/p/q");
    WriteText(dir.path() / "keep/other.txt", "stay");
    WriteText(dir.path() / "keep/p/q/file.txt", "go");
    EXPECT_EQ(_wfdeletepath(Wide(dir, "keep/p/q/file.txt").c_str(), false), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "keep/p"));
    EXPECT_TRUE(fs::exists(dir.path() / "keep/other.txt"));
    EXPECT_EQ(_wfdeletepath(Wide(dir, "keep/p/q/file.txt").c_str(), false), ENOENT);

    fs::create_directories(dir.path() / "d1/d2");
    EXPECT_EQ(_wfdeletepath(Wide(dir, "d1/d2/").c_str(), true), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "d1"));
    EXPECT_TRUE(fs::exists(dir.path()));  // not empty: holds "keep"
}

TEST(PlatformDirectories, ListingMatchesThePattern) {
    TempFolder dir;
    for (const char* name : {"b1.txt", "a1.txt", "a22.txt", "a3.log"}) {
        WriteText(dir.path() / name, name);
    }
    fs::create_directory(dir.path() / "a4.txt");

    VEXO::CDirectory listing(dir.file("a?.txt").c_str());
    std::vector<std::string> names;
    std::vector<bool> folders;
    for (; listing.IsValid(); listing.FindNext()) {
        std::string name;
        ASSERT_TRUE(listing.GetCurrentFile(name));
        names.push_back(name);
        folders.push_back(listing.IsDirectory());
        EXPECT_GT(listing.GetCurrentWriteTime(), 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a1.txt", "a4.txt"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, true}));
    EXPECT_NE(listing.FindNext(), 0);
    EXPECT_EQ(listing.GetCurrentFileName(), nullptr);
    listing.Reset();
    EXPECT_STREQ(listing.GetCurrentFileName(), "a1.txt");

    VEXO::CDirectory all(Wide(dir, "*").c_str());
    int count = 0;
    for (; all.IsValid(); all.FindNext()) {
        ++count;
    }
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(VEXO::CDirectory(dir.file("missing/*").c_str()).IsValid());
}

TEST(PlatformLibrary, LoadsALibraryAndFindsASymbol) {
    void* library = FLoadLibrary(L"libz.so.1");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(FGetProcAddress(library, "crc32"), nullptr);
    EXPECT_EQ(FGetProcAddress(library, "no_such_symbol_here"), nullptr);
    EXPECT_EQ(FFreeLibrary(library), 1);
    EXPECT_EQ(FLoadLibrary(L"libdoes-not-exist.so"), nullptr);
    EXPECT_EQ(FLoadLibrary(nullptr), nullptr);
}

}  // namespace
