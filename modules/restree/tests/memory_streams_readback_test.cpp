// Putting bytes back, the shared read/write position and the adapters' names and sizes.
#include <vexo/memory_streams.h>

#include <vexo/hash.h>

#include <gtest/gtest.h>

#include <istream>
#include <string>

namespace {

using VEXO::CMemoryInputStreambuf;
using VEXO::CMemoryOutputStreambuf;
using Traits = std::char_traits<char>;

constexpr char kBytes[] = {'a', static_cast<char>(0xE4), 'c'};

TEST(MemoryInputStreambuf, PutsBackOnlyTheByteBefore) {
    CMemoryInputStreambuf buffer(kBytes, kBytes + 3);
    std::istream in(&buffer);
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 0xE4);
    // A byte of 0x80 or above compares as the same character.
    EXPECT_TRUE(in.putback(static_cast<char>(0xE4)));
    EXPECT_EQ(in.get(), 0xE4);
    EXPECT_EQ(in.get(), 'c');
    EXPECT_EQ(in.get(), Traits::eof());
    in.clear();
    EXPECT_FALSE(in.putback('x'));
    in.clear();
    EXPECT_TRUE(in.unget());
    EXPECT_EQ(in.get(), 'c');

    CMemoryInputStreambuf atStart(kBytes, kBytes + 3);
    EXPECT_EQ(atStart.sungetc(), Traits::eof());
}

TEST(MemoryOutputStreambuf, PutsBackOnlyTheByteBefore) {
    CMemoryOutputStreambuf buffer;
    EXPECT_EQ(buffer.sungetc(), Traits::eof());
    ASSERT_EQ(buffer.sputn(kBytes, 3), 3);
    EXPECT_EQ(buffer.sputbackc('a'), Traits::eof());
    EXPECT_EQ(buffer.position(), 3u);
    EXPECT_EQ(buffer.sputbackc('c'), 'c');
    EXPECT_EQ(buffer.sputbackc(static_cast<char>(0xE4)), 0xE4);
    EXPECT_EQ(buffer.sungetc(), 'a');
    EXPECT_EQ(buffer.position(), 0u);
    EXPECT_EQ(buffer.sungetc(), Traits::eof());
    EXPECT_EQ(buffer.sbumpc(), 'a');
}

TEST(MemoryOutputStreambuf, OneByteOverwritesInPlaceAndAppendsAtTheEnd) {
    CMemoryOutputStreambuf buffer;
    std::ostream out(&buffer);
    out << "abc";
    out.seekp(1);
    out.put('X');
    EXPECT_EQ(std::string(buffer.buffer(), buffer.size()), "aXc");
    out.seekp(0, std::ios_base::end);
    out.put('d');
    EXPECT_EQ(std::string(buffer.buffer(), buffer.size()), "aXcd");
    EXPECT_TRUE(out.good());
}

TEST(MemoryOutputStreambuf, SeekFromTheEndMovesTheReadPositionToo) {
    CMemoryOutputStreambuf buffer;
    std::iostream stream(&buffer);
    stream.write("12345", 5);
    stream.seekp(-2, std::ios_base::end);
    EXPECT_EQ(buffer.position(), 3u);
    EXPECT_EQ(stream.get(), '4');
    EXPECT_EQ(std::streamoff(buffer.pubseekoff(-6, std::ios_base::end, std::ios_base::out)), -1);
    EXPECT_EQ(buffer.position(), 4u);
}

TEST(MemoryStreams, AdaptersNameThemselvesAndKeepTheirSize) {
    VEXO::CInputBuffer in(kBytes, 3);
    EXPECT_STREQ(in.GetDebugName().AsChar(), "<membuffer>");
    EXPECT_EQ(in.GetSize(), 3u);
    in.GetStdStream().get();
    EXPECT_EQ(in.GetSize(), 3u);

    VEXO::COutputBuffer out;
    EXPECT_STREQ(out.GetDebugName().AsChar(), "<membuffer>");
}

TEST(MemoryStreams, AppendHashOfNothingHashesZeroBytes) {
    VEXO::COutputBuffer out;
    auto hash = VEXO::CHashFunc::Create(nullptr);
    ASSERT_NE(hash, nullptr);
    std::uint32_t seen = 1;
    auto writer = [](VEXO::CResourceTree::COutputStream& stream, std::uint32_t checksum,
                     void* user) -> VEXO::RESULT {
        EXPECT_STREQ(stream.GetDebugName().AsChar(), "<membuffer>");
        *static_cast<std::uint32_t*>(user) = checksum;
        return 7;
    };
    EXPECT_EQ(out.AppendHash(*hash, writer, &seen), 7u);
    EXPECT_EQ(seen, 0u);  // CRC-32 of no bytes
}

}  // namespace
