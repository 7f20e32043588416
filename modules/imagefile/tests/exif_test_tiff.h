#pragma once
// Test helpers for EXIF blocks: a parser that lists the entries of an IFD, and a builder of TIFF data in
// either byte order with IFDs placed wherever the test wants them.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace exif_test {

struct ParsedEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t valueField = 0;
    std::uint32_t valueFieldPos = 0;
};

class TiffView {
public:
    explicit TiffView(const std::vector<std::uint8_t>& bytes)
        : mBytes(bytes), mBig(!bytes.empty() && bytes[0] == 'M') {}

    std::uint16_t U16(std::size_t at) const {
        return mBig ? static_cast<std::uint16_t>(mBytes.at(at) << 8 | mBytes.at(at + 1))
                    : static_cast<std::uint16_t>(mBytes.at(at + 1) << 8 | mBytes.at(at));
    }
    std::uint32_t U32(std::size_t at) const {
        return mBig ? std::uint32_t{U16(at)} << 16 | U16(at + 2) : std::uint32_t{U16(at + 2)} << 16 | U16(at);
    }
    std::uint32_t FirstIfd() const { return U32(4); }
    std::vector<ParsedEntry> Entries(std::uint32_t ifd) const {
        std::vector<ParsedEntry> entries(U16(ifd));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t at = ifd + 2 + 12 * i;
            entries[i] = {U16(at), U16(at + 2), U32(at + 4), U32(at + 8), static_cast<std::uint32_t>(at + 8)};
        }
        return entries;
    }
    std::uint32_t Next(std::uint32_t ifd) const { return U32(ifd + 2 + 12 * std::size_t{U16(ifd)}); }
    const ParsedEntry* Find(const std::vector<ParsedEntry>& entries, std::uint16_t tag) const {
        for (const auto& entry : entries) {
            if (entry.tag == tag) {
                return &entry;
            }
        }
        return nullptr;
    }
    // Numerator and denominator of the i-th rational of an entry.
    std::pair<std::uint32_t, std::uint32_t> Rational(const ParsedEntry& entry, std::size_t i = 0) const {
        return {U32(entry.valueField + 8 * i), U32(entry.valueField + 8 * i + 4)};
    }
    std::vector<std::uint8_t> Bytes(std::size_t at, std::size_t size) const {
        return {mBytes.begin() + static_cast<std::ptrdiff_t>(at),
                mBytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
    }
    std::uint8_t At(std::size_t at) const { return mBytes.at(at); }

private:
    const std::vector<std::uint8_t>& mBytes;
    bool mBig;
};

// One entry to build: the value bytes are stored inline when at most 4, else appended to the data.
struct BuildEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint8_t> value;
    bool rawValueField = false;  // value holds the 4 value-field bytes as they are (e.g. a bad offset)
};

class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian) : mBig(bigEndian) {
        mBytes = {static_cast<std::uint8_t>(mBig ? 'M' : 'I'),
                  static_cast<std::uint8_t>(mBig ? 'M' : 'I'),
                  0,
                  0,
                  0,
                  0,
                  0,
                  0};
        Put16(2, 42);
    }

    std::vector<std::uint8_t> U16(std::uint16_t v) const {
        return mBig ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(v >> 8),
                                                static_cast<std::uint8_t>(v)}
                    : std::vector<std::uint8_t>{static_cast<std::uint8_t>(v),
                                                static_cast<std::uint8_t>(v >> 8)};
    }
    std::vector<std::uint8_t> U32(std::uint32_t v) const {
        auto high = U16(static_cast<std::uint16_t>(v >> 16));
        auto low = U16(static_cast<std::uint16_t>(v));
        std::vector<std::uint8_t> out = mBig ? high : low;
        const auto& second = mBig ? low : high;
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    std::vector<std::uint8_t> Rationals(std::initializer_list<std::uint32_t> words) const {
        std::vector<std::uint8_t> out;
        for (const std::uint32_t word : words) {
            const auto bytes = U32(word);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }
    static std::vector<std::uint8_t> Text(const std::string& text) {
        std::vector<std::uint8_t> out(text.begin(), text.end());
        out.push_back(0);
        return out;
    }

    BuildEntry Short(std::uint16_t tag, std::uint16_t v) const { return {tag, 3, 1, Pad4(U16(v))}; }
    BuildEntry Long(std::uint16_t tag, std::uint32_t v) const { return {tag, 4, 1, U32(v)}; }
    BuildEntry Ascii(std::uint16_t tag, const std::string& text) const {
        auto bytes = Text(text);
        return {tag, 2, static_cast<std::uint32_t>(bytes.size()), bytes};
    }
    BuildEntry Rational(std::uint16_t tag, std::initializer_list<std::uint32_t> words) const {
        return {tag, 5, static_cast<std::uint32_t>(words.size() / 2), Rationals(words)};
    }

    // Appends an IFD (and its long values) and returns its offset.
    std::uint32_t AddIfd(const std::vector<BuildEntry>& entries, std::uint32_t next = 0) {
        Align();
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        mBytes.resize(at + 2 + 12 * entries.size() + 4, 0);
        Put16(at, static_cast<std::uint16_t>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const BuildEntry& e = entries[i];
            const std::size_t pos = at + 2 + 12 * i;
            Put16(pos, e.tag);
            Put16(pos + 2, e.type);
            Put32(pos + 4, e.count);
            if (e.value.empty()) {
                continue;
            }
            if (e.rawValueField || e.value.size() <= 4) {
                std::memcpy(mBytes.data() + pos + 8, e.value.data(),
                            std::min<std::size_t>(e.value.size(), 4));
            } else {
                Align();
                const auto offset = static_cast<std::uint32_t>(mBytes.size());
                mBytes.insert(mBytes.end(), e.value.begin(), e.value.end());
                Put32(pos + 8, offset);
            }
        }
        Put32(at + 2 + 12 * entries.size(), next);
        return at;
    }
    void SetFirstIfd(std::uint32_t offset) { Put32(4, offset); }
    void SetNext(std::uint32_t ifd, std::uint32_t next) {
        Put32(ifd + 2 + 12 * std::size_t{Get16(ifd)}, next);
    }
    // Overwrites the value field of entry i of an IFD.
    void SetValueField(std::uint32_t ifd, std::size_t i, std::uint32_t value) {
        Put32(ifd + 2 + 12 * i + 8, value);
    }
    std::vector<std::uint8_t>& Bytes() { return mBytes; }

private:
    static std::vector<std::uint8_t> Pad4(std::vector<std::uint8_t> v) {
        v.resize(4, 0);
        return v;
    }
    void Align() {
        if (mBytes.size() % 2 != 0) {
            mBytes.push_back(0);
        }
    }
    std::uint16_t Get16(std::size_t at) const {
        return mBig ? static_cast<std::uint16_t>(mBytes[at] << 8 | mBytes[at + 1])
                    : static_cast<std::uint16_t>(mBytes[at + 1] << 8 | mBytes[at]);
    }
    void Put16(std::size_t at, std::uint16_t v) {
        const auto bytes = U16(v);
        std::memcpy(mBytes.data() + at, bytes.data(), 2);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        const auto bytes = U32(v);
        std::memcpy(mBytes.data() + at, bytes.data(), 4);
    }

    bool mBig;
    std::vector<std::uint8_t> mBytes;
};

}  // namespace exif_test
