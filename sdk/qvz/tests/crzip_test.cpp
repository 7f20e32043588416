#include <qvz/crzip.h>

#include <tkv_testing/temp_folder.h>

#include "zip_builder.h"

#include <morva/filesystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace morva {
namespace {

using qvz::test::crcOf;
using qvz::test::ZipBuilder;
using tkv_test::TempFolder;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string readText(const std::filesystem::path& file) {
    return filesystem::readFileString(file).valueOr(std::string("<missing>"));
}

class CRZipTest : public testing::Test {
protected:
    ZipBuilder builder(const std::string& name = "archive.zip") { return ZipBuilder(temp.path() / name); }

    // Every entry the reader hands out until it reports nothing.
    static std::vector<UnzippedFile> walk(CRZip& zip) {
        std::vector<UnzippedFile> entries;
        while (auto entry = zip.unzipNextFile()) {
            entries.push_back(std::move(*entry));
        }
        return entries;
    }

    TempFolder temp;
};

TEST_F(CRZipTest, ReadsEntriesFromFileAndMemoryInStoredOrder) {
    const std::string big(100000, 'z');
    ZipBuilder zip(temp.path() / "a.zip");
    zip.add("first.txt", "hello").addFolder("models/").add("models/big.bin", big).add("stored", "raw", true);
    zip.add("empty", "");
    const auto archive = zip.finish();

    CRZip fromFile(temp.path() / "a.zip");
    CRZip fromMemory(archive.data(), archive.size());
    // Callers also hand character buffers with 32-bit sizes.
    const std::string asText(archive.begin(), archive.end());
    CRZip fromText(asText.data(), static_cast<std::uint32_t>(asText.size()));
    for (CRZip* reader : {&fromFile, &fromMemory, &fromText}) {
        ASSERT_TRUE(reader->isOpened());
        const auto entries = walk(*reader);
        ASSERT_EQ(entries.size(), 5U);
        EXPECT_EQ(entries[0].name, "first.txt");
        EXPECT_EQ(entries[0].data, bytesOf("hello"));
        EXPECT_EQ(entries[1].name, "models/");
        EXPECT_TRUE(entries[1].data.empty());
        EXPECT_EQ(entries[2].data, bytesOf(big));
        EXPECT_EQ(entries[3].data, bytesOf("raw"));
        EXPECT_EQ(entries[4].name, "empty");
        EXPECT_TRUE(entries[4].data.empty());
        EXPECT_FALSE(reader->lastEntryFailed());
        EXPECT_FALSE(reader->unzipNextFile());
    }
}

// Info-ZIP's unzip is an independent reader: every entry we hand out must be the bytes it prints.
std::string unzipPrint(const std::filesystem::path& archive, const std::string& entry) {
    const std::string command = "unzip -p '" + archive.string() + "' '" + entry + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "<popen failed>";
    }
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        output.append(chunk, n);
    }
    return ::pclose(pipe) == 0 ? output : "<unzip failed>";
}

TEST_F(CRZipTest, EntriesMatchWhatUnzipPrints) {
    std::string varied;
    for (int i = 0; i < 70000; ++i) {
        varied.push_back(static_cast<char>((i * 131) ^ (i >> 7)));
    }
    ZipBuilder zip(temp.path() / "a.zip");
    zip.add("text.txt", "thermal\npalette\n").add("data/varied.bin", varied).add("stored.raw", "as is", true);
    zip.finish();

    CRZip reader(temp.path() / "a.zip");
    ASSERT_TRUE(reader.isOpened());
    const auto entries = walk(reader);
    ASSERT_EQ(entries.size(), 3U);
    for (const auto& entry : entries) {
        EXPECT_EQ(std::string(entry.data.begin(), entry.data.end()),
                  unzipPrint(temp.path() / "a.zip", entry.name))
            << entry.name;
    }
}

TEST_F(CRZipTest, EntriesOnTheChunkBoundaryReadWhole) {
    ZipBuilder zip(temp.path() / "a.zip");
    const std::string exact(4096, 'x');
    const std::string over(4097, 'y');
    zip.add("exact", exact, true).add("over", over);
    const auto archive = zip.finish();
    CRZip reader(archive.data(), archive.size());
    const auto entries = walk(reader);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].data, bytesOf(exact));
    EXPECT_EQ(entries[1].data, bytesOf(over));
}

TEST_F(CRZipTest, WhatIsNoArchiveLeavesTheReaderClosed) {
    const auto archive = builder().add("x", "data").finish();
    const std::vector<std::uint8_t> halfArchive(archive.begin(), archive.begin() + archive.size() / 2);
    const auto text = bytesOf("just some text, no zip at all");

    std::vector<CRZip> readers;
    readers.emplace_back(temp.path() / "missing.zip");
    readers.emplace_back(temp.path());
    readers.emplace_back(halfArchive.data(), halfArchive.size());
    readers.emplace_back(text.data(), text.size());
    readers.emplace_back(nullptr, 10);
    readers.emplace_back(archive.data(), 0);
    for (auto& reader : readers) {
        EXPECT_FALSE(reader.isOpened());
        EXPECT_FALSE(reader.unzipGoToFirstFile());
        EXPECT_FALSE(reader.unzipNextFile());
        EXPECT_FALSE(reader.unzipFileTo(temp.path() / "out"));
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "out"));
}

TEST_F(CRZipTest, EmptyArchiveEndsAtOnce) {
    const auto archive = builder().finish();
    CRZip fromMemory(archive.data(), archive.size());
    CRZip fromFile(temp.path() / "archive.zip");
    for (CRZip* reader : {&fromMemory, &fromFile}) {
        ASSERT_TRUE(reader->isOpened());
        EXPECT_FALSE(reader->unzipNextFile());
        EXPECT_FALSE(reader->lastEntryFailed());
        EXPECT_TRUE(reader->unzipGoToFirstFile());
        EXPECT_TRUE(reader->unzipFileTo(temp.path() / "out"));
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "out"));
}

TEST_F(CRZipTest, GoToFirstFileRewinds) {
    const auto archive = builder().add("one", "1").add("two", "2").finish();

    CRZip memory(archive.data(), archive.size());
    // The memory reader already stands on the first entry.
    EXPECT_TRUE(memory.unzipGoToFirstFile());
    EXPECT_EQ(memory.unzipNextFile()->name, "one");
    EXPECT_TRUE(memory.unzipGoToFirstFile());
    EXPECT_EQ(memory.unzipNextFile()->name, "one");
    EXPECT_EQ(memory.unzipNextFile()->name, "two");
    EXPECT_FALSE(memory.unzipNextFile());
    EXPECT_TRUE(memory.unzipGoToFirstFile());
    EXPECT_EQ(walk(memory).size(), 2U);

    CRZip file(temp.path() / "archive.zip");
    EXPECT_EQ(walk(file).size(), 2U);
    EXPECT_TRUE(file.unzipGoToFirstFile());
    EXPECT_EQ(file.unzipNextFile()->name, "one");

    // Extraction after a partial walk starts again from the first entry.
    EXPECT_TRUE(file.unzipFileTo(temp.path() / "out"));
    EXPECT_EQ(readText(temp.path() / "out" / "one"), "1");
    EXPECT_EQ(readText(temp.path() / "out" / "two"), "2");
}

TEST_F(CRZipTest, DamagedEntriesAreRefusedNotTruncated) {
    struct Case {
        const char* what;
        std::uint32_t crc;
        std::uint64_t declaredSize;
    };
    const std::string data = "ten bytes!";
    for (const auto& [what, crc, declaredSize] : {Case{"wrong CRC", crcOf(data) ^ 1U, data.size()},
                                                  Case{"declared longer", crcOf(data), data.size() + 10}}) {
        SCOPED_TRACE(what);
        const auto archive = builder().add("good", "fine").addRaw("bad", data, crc, declaredSize).finish();
        CRZip reader(archive.data(), archive.size());
        ASSERT_TRUE(reader.isOpened());
        EXPECT_EQ(reader.unzipNextFile()->name, "good");
        // The reader stays on the damaged entry.
        EXPECT_FALSE(reader.unzipNextFile());
        EXPECT_TRUE(reader.lastEntryFailed());
        EXPECT_FALSE(reader.unzipNextFile());
        EXPECT_TRUE(reader.lastEntryFailed());
        EXPECT_TRUE(reader.unzipGoToFirstFile());
        EXPECT_FALSE(reader.unzipFileTo(temp.path() / "out"));
        EXPECT_EQ(readText(temp.path() / "out" / "good"), "fine");
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "out" / "bad"));
    }
}

TEST_F(CRZipTest, DamagedDeflateDataIsRefused) {
    auto archive = builder().add("packed", std::string(5000, 'q') + "tail").finish();
    // The compressed bytes follow the 30-byte local header and the name.
    archive[30 + 6 + 2] ^= 0xFF;
    archive[30 + 6 + 3] ^= 0xFF;
    CRZip reader(archive.data(), archive.size());
    ASSERT_TRUE(reader.isOpened());
    EXPECT_FALSE(reader.unzipNextFile());
    EXPECT_TRUE(reader.lastEntryFailed());
}

TEST_F(CRZipTest, CentralDirectoryEndingEarlyIsAFailure) {
    auto archive = builder().add("one", "1").add("two", "2").finish();
    const auto first = qvz::test::findBytes(archive, "PK\x01\x02");
    const auto second = qvz::test::findBytes(archive, "PK\x01\x02", first + 1);
    ASSERT_LT(second, archive.size());
    archive[second + 2] = 9;

    CRZip reader(archive.data(), archive.size());
    ASSERT_TRUE(reader.isOpened());
    EXPECT_EQ(reader.unzipNextFile()->name, "one");
    EXPECT_FALSE(reader.unzipNextFile());
    EXPECT_TRUE(reader.lastEntryFailed());
    EXPECT_TRUE(reader.unzipGoToFirstFile());
    EXPECT_FALSE(reader.unzipFileTo(temp.path() / "out"));
}

TEST_F(CRZipTest, EntriesAboveTheSizeLimitAreRefused) {
    const std::string zeros(2 << 20, '\0');
    const auto archive = builder().add("small", "ok").add("bomb", zeros).finish();
    ASSERT_LT(archive.size(), 10000U);

    CRZip reader(archive.data(), archive.size(), 1 << 20);
    EXPECT_EQ(reader.maxEntrySize(), 1U << 20);
    EXPECT_EQ(reader.unzipNextFile()->name, "small");
    EXPECT_FALSE(reader.unzipNextFile());
    EXPECT_TRUE(reader.lastEntryFailed());

    reader.setMaxEntrySize(zeros.size());
    const auto bomb = reader.unzipNextFile();
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->data.size(), zeros.size());

    EXPECT_EQ(CRZip(archive.data(), archive.size()).maxEntrySize(), CRZip::defaultMaxEntrySize);
}

// Central records that point at data another entry already holds let a small archive expand without end
// (every such entry may reach the size limit): an entry whose data overlaps an earlier one is refused.
TEST_F(CRZipTest, EntriesSharingTheirDataWithAnEarlierOneAreRefused) {
    const std::string zeros(100000, '\0');
    auto archive = builder().add("a", zeros).add("b", zeros).add("c", "own data").finish();
    const auto first = qvz::test::findBytes(archive, "PK\x01\x02");
    const auto second = qvz::test::findBytes(archive, "PK\x01\x02", first + 1);
    ASSERT_LT(second, archive.size());
    // Offset 42 of a central record: where the entry's local header lies. "b" now names the data of "a".
    std::copy_n(archive.begin() + static_cast<std::ptrdiff_t>(first + 42), 4,
                archive.begin() + static_cast<std::ptrdiff_t>(second + 42));

    CRZip reader(archive.data(), archive.size());
    ASSERT_TRUE(reader.isOpened());
    EXPECT_EQ(reader.unzipNextFile()->data.size(), zeros.size());
    EXPECT_FALSE(reader.unzipNextFile());
    EXPECT_TRUE(reader.lastEntryFailed());

    // Read again from the start, the first entry is no repetition of itself.
    EXPECT_TRUE(reader.unzipGoToFirstFile());
    EXPECT_EQ(reader.unzipNextFile()->name, "a");
    EXPECT_TRUE(reader.unzipGoToFirstFile());
    EXPECT_FALSE(reader.unzipFileTo(temp.path() / "out"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "a"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "out" / "b"));
}

TEST_F(CRZipTest, ExtractsFilesAndFoldersBelowTheTarget) {
    const auto out = temp.path() / "out";
    ASSERT_FALSE(filesystem::createDirectories(out / "deep"));
    ASSERT_FALSE(filesystem::writeFile(out / "deep" / "old.txt", bytesOf("previous, longer content")));
    builder()
        .addFolder("models/")
        .addFolder("win\\")
        .add("deep/er/file.bin", "abc")
        .add("deep/old.txt", "new")
        .add("/abs/x", "absolute")
        .add("./here", "dot")
        .finish();

    CRZip reader(temp.path() / "archive.zip");
    ASSERT_TRUE(reader.unzipFileTo(out));
    EXPECT_TRUE(std::filesystem::is_directory(out / "models"));
    EXPECT_TRUE(std::filesystem::is_directory(out / "win\\"));
    EXPECT_EQ(readText(out / "deep" / "er" / "file.bin"), "abc");
    EXPECT_EQ(readText(out / "deep" / "old.txt"), "new");
    EXPECT_EQ(readText(out / "abs" / "x"), "absolute");
    EXPECT_EQ(readText(out / "here"), "dot");
    EXPECT_FALSE(reader.unzipNextFile());
}

// The extraction fuzz target caps its entries at 64 KiB; a 4096 x 4096 16-bit picture still extracts whole.
TEST_F(CRZipTest, ExtractsALargeEntry) {
    std::string big(std::size_t{4096} * 4096 * 2, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>((i * 7) >> 3);
    }
    builder().add("pictures/large.raw", big).finish();
    CRZip reader(temp.path() / "archive.zip");
    ASSERT_TRUE(reader.unzipFileTo(temp.path() / "out"));
    EXPECT_TRUE(readText(temp.path() / "out" / "pictures" / "large.raw") == big);
}

TEST_F(CRZipTest, NamesLeavingTheTargetAreNotWritten) {
    for (const std::string name : {"../x", "a/../../x", "..\\x", "a\\..\\..\\x", "..", "sub/.."}) {
        SCOPED_TRACE(name);
        const auto root = temp.path() / "case";
        std::filesystem::remove_all(root);
        const auto file = root / "archive.zip";
        ASSERT_FALSE(filesystem::createDirectories(root));
        ZipBuilder(file).add("before", "1").add(name, "escaped").add("after", "2").finish();

        CRZip reader(file);
        EXPECT_FALSE(reader.unzipFileTo(root / "out" / "target"));
        EXPECT_EQ(readText(root / "out" / "target" / "before"), "1");
        EXPECT_FALSE(std::filesystem::exists(root / "out" / "target" / "after"));
        EXPECT_FALSE(std::filesystem::exists(root / "out" / "x"));
        EXPECT_FALSE(std::filesystem::exists(root / "x"));
    }
}

TEST_F(CRZipTest, UnwritableTargetIsAFailure) {
    const auto out = temp.path() / "out";
    ASSERT_FALSE(filesystem::createDirectories(out / "taken"));
    builder().add("taken", "a folder stands here").finish();
    CRZip reader(temp.path() / "archive.zip");
    EXPECT_FALSE(reader.unzipFileTo(out));
    EXPECT_TRUE(std::filesystem::is_directory(out / "taken"));
}

TEST_F(CRZipTest, MovedReaderKeepsItsPlace) {
    const auto archive = builder().add("one", "1").add("two", "2").finish();
    CRZip first(archive.data(), archive.size());
    EXPECT_EQ(first.unzipNextFile()->name, "one");
    CRZip second(std::move(first));
    EXPECT_EQ(second.unzipNextFile()->name, "two");
    first = std::move(second);
    EXPECT_FALSE(first.unzipNextFile());
}

TEST(HasTrailingSlash, MarksFolderNames) {
    EXPECT_TRUE(hasTrailingSlash("models/"));
    EXPECT_TRUE(hasTrailingSlash("models\\"));
    EXPECT_TRUE(hasTrailingSlash("/"));
    EXPECT_FALSE(hasTrailingSlash(""));
    EXPECT_FALSE(hasTrailingSlash("models"));
    EXPECT_FALSE(hasTrailingSlash("a/b"));
}

}  // namespace
}  // namespace morva
