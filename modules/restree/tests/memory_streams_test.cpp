#include <vexo/memory_streams.h>

#include <vexo/hash.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

namespace {

using VEXO::CMemoryInputStreambuf;
using VEXO::CMemoryOutputStaticStreambuf;
using VEXO::CMemoryOutputStreambuf;

constexpr char kText[] = "0123456789";

TEST(MemoryInputStreambuf, ReadsTheRangeAndNothingBeyond) {
    CMemoryInputStreambuf buffer(kText + 2, kText + 6);
    std::istream in(&buffer);
    std::string got(8, '\0');
    in.read(got.data(), 8);
    EXPECT_EQ(in.gcount(), 4);
    EXPECT_EQ(got.substr(0, 4), "2345");
    EXPECT_TRUE(in.eof());
}

struct SeekCase {
    std::streamoff offset;
    std::ios_base::seekdir direction;
    std::streamoff expected;  // -1: the seek fails
};

void PrintTo(const SeekCase& c, std::ostream* out) {
    *out << c.offset << " from " << static_cast<int>(c.direction);
}

class MemoryInputSeek : public ::testing::TestWithParam<SeekCase> {};

// The buffer starts at position 3 of 10 bytes.
TEST_P(MemoryInputSeek, ReachesZeroToSizeInclusiveOnly) {
    const SeekCase& c = GetParam();
    CMemoryInputStreambuf buffer(kText, kText + 10);
    ASSERT_EQ(buffer.pubseekpos(3, std::ios_base::in), std::streampos(3));
    const std::streampos result = buffer.pubseekoff(c.offset, c.direction, std::ios_base::in);
    EXPECT_EQ(std::streamoff(result), c.expected);
    if (c.expected >= 0) {
        EXPECT_EQ(buffer.sgetc(), c.expected < 10 ? kText[c.expected] : std::char_traits<char>::eof());
    } else {
        // A failed seek leaves the position at the end.
        EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
        EXPECT_EQ(std::streamoff(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in)), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MemoryInputSeek,
    ::testing::Values(SeekCase{0, std::ios_base::beg, 0}, SeekCase{10, std::ios_base::beg, 10},
                      SeekCase{11, std::ios_base::beg, -1}, SeekCase{-1, std::ios_base::beg, -1},
                      SeekCase{-3, std::ios_base::cur, 0}, SeekCase{-4, std::ios_base::cur, -1},
                      SeekCase{7, std::ios_base::cur, 10}, SeekCase{0, std::ios_base::end, 10},
                      SeekCase{-10, std::ios_base::end, 0}, SeekCase{1, std::ios_base::end, -1}));

TEST(MemoryInputStreambuf, NullRangeIsEmpty) {
    CMemoryInputStreambuf buffer(nullptr, nullptr);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(std::streamoff(buffer.pubseekpos(0, std::ios_base::in)), 0);
}

TEST(MemoryOutputStreambuf, GrowsOverwritesAndReadsBack) {
    CMemoryOutputStreambuf buffer;
    std::iostream stream(&buffer);
    stream.write("abcdef", 6);
    EXPECT_EQ(buffer.size(), 6u);
    // Seek back, overwrite inside, then write past the end.
    stream.seekp(4);
    stream.write("XYZ", 3);
    EXPECT_EQ(buffer.size(), 7u);
    EXPECT_EQ(std::string(buffer.buffer(), buffer.size()), "abcdXYZ");
    EXPECT_EQ(stream.tellp(), 7);
    // Reading back shares the position.
    stream.seekg(1);
    char two[2];
    stream.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "bc");
    EXPECT_EQ(buffer.position(), 3u);
}

TEST(MemoryOutputStreambuf, SeeksOnlyWithinTheBytesHeld) {
    CMemoryOutputStreambuf buffer;
    buffer.sputn("12345", 5);
    EXPECT_EQ(std::streamoff(buffer.pubseekoff(0, std::ios_base::end, std::ios_base::out)), 5);
    EXPECT_EQ(std::streamoff(buffer.pubseekoff(1, std::ios_base::end, std::ios_base::out)), -1);
    EXPECT_EQ(std::streamoff(buffer.pubseekoff(-6, std::ios_base::cur, std::ios_base::out)), -1);
    EXPECT_EQ(std::streamoff(buffer.pubseekpos(0, std::ios_base::out)), 0);
    EXPECT_EQ(buffer.position(), 0u);
    const std::vector<char> taken = buffer.Take();
    EXPECT_EQ(std::string(taken.begin(), taken.end()), "12345");
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(MemoryOutputStaticStreambuf, StopsAtTheEndOfItsBlock) {
    CMemoryOutputStaticStreambuf buffer(new char[4], 4);
    std::ostream out(&buffer);
    out.write("abc", 3);
    EXPECT_TRUE(out.good());
    out.write("de", 2);  // only one byte fits
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(buffer.position(), 4u);
    EXPECT_EQ(std::string(buffer.buffer(), 4), "abcd");
    EXPECT_EQ(buffer.sputc('x'), std::char_traits<char>::eof());
    std::unique_ptr<char[]> block(buffer.Release());
    EXPECT_EQ(buffer.buffer(), nullptr);
    EXPECT_EQ(std::string(block.get(), 4), "abcd");
}

// The tree text form goes through the memory streams both ways.
TEST(MemoryStreams, TreeDumpAndReloadRoundTrip) {
    VEXO::CServerResourceTree source;
    VEXO::CServerResource* root = source.OpenServerRoot();
    auto* gain = new VEXO::CServerResource("gain", VEXO::CResourceValue(42),
                                           VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_PERSISTENT);
    ASSERT_EQ(VEXO::AddChild(root, gain, nullptr), VEXO::RES_OK);

    VEXO::COutputBuffer out;
    ASSERT_EQ(source.Dump(root, out, nullptr, VEXO::CResourceTree::RELATIVE_PATHS, "NONE", nullptr,
                          VEXO::CResourceTree::FORCE_PERSISTENT, VEXO::CResourceTree::INCLUDE_DEFAULT,
                          nullptr, 0, 0),
              VEXO::RES_OK);
    ASSERT_GT(out.size(), 0u);
    root->Close();

    VEXO::CServerResourceTree target;
    VEXO::CServerResource* targetRoot = target.OpenServerRoot();
    VEXO::CInputBuffer in(out.buffer(), out.size());
    EXPECT_EQ(in.GetSize(), out.size());
    ASSERT_EQ(target.Reload(targetRoot, in, 0, VEXO::CResourceTree::HASH_NONE, nullptr, 0, nullptr),
              VEXO::RES_OK);
    VEXO::CResource* copied = nullptr;
    ASSERT_EQ(target.OpenResource(VEXO::CResourcePath(".gain"), &copied), VEXO::RES_OK);
    VEXO::CResourceValue value;
    EXPECT_EQ(copied->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 42);
    copied->Close();
    targetRoot->Close();
}

TEST(MemoryStreams, AppendHashChecksumsEverythingWritten) {
    VEXO::COutputBuffer out;
    out.GetStdStream() << "abc";
    auto hash = VEXO::CHashFunc::Create(nullptr);
    ASSERT_NE(hash, nullptr);
    std::uint32_t seen = 0;
    auto writer = [](VEXO::CResourceTree::COutputStream&, std::uint32_t checksum,
                     void* user) -> VEXO::RESULT {
        *static_cast<std::uint32_t*>(user) = checksum;
        return VEXO::RES_OK;
    };
    ASSERT_EQ(out.AppendHash(*hash, writer, &seen), VEXO::RES_OK);
    EXPECT_EQ(seen, 0x352441C2u);  // CRC-32 of "abc"
}

}  // namespace
