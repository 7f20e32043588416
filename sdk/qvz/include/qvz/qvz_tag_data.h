#pragma once
// The blocks of the SDK-side container image: each block's bytes with its index entry, and the list of
// blocks with the container header.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include <imagefile/qvz/qvz_format.h>
#include <morva/span.h>

namespace morva::qvz {

// One block: its bytes (owned) and its index entry in host order.
class QvzTagData {
public:
    QvzTagData(const tagVEXOFILEINDEX& index, Bytes data);

    std::vector<std::uint8_t>& getData() noexcept { return data_; }
    const std::vector<std::uint8_t>& getData() const noexcept { return data_; }
    const tagVEXOFILEINDEX& getIndex() const noexcept { return index_; }
    void setIndex(const tagVEXOFILEINDEX& index) noexcept { index_ = index; }
    // Zeroes the entry; the bytes stay.
    void reset() noexcept;

private:
    tagVEXOFILEINDEX index_{};
    std::vector<std::uint8_t> data_;
};

// The header (host order), the blocks in insertion order, and the vector an image is serialised into.
// Look-ups by main tag take the first block of that tag; a sub tag of 0 matches any sub tag.
class QvzDataManager {
public:
    using TagList = std::list<QvzTagData>;

    std::size_t count() const noexcept { return tags_.size(); }
    // Releases every block and zeroes the header; the output vector keeps its storage.
    void clear() noexcept;

    const tagVEXOFILEHEAD& getHeader() const noexcept { return header_; }
    void setHeader(const tagVEXOFILEHEAD& header) noexcept { header_ = header; }

    // Null when no block matches.
    QvzTagData* getTag(std::uint16_t mainTag, std::uint16_t subTag = 0);
    const QvzTagData* getTag(std::uint16_t mainTag, std::uint16_t subTag = 0) const;
    // The first match's position, or the list's end.
    TagList::iterator findFirstTag(std::uint16_t mainTag, std::uint16_t subTag = 0);

    // Erases the first match; false when none.
    bool removeTag(std::uint16_t mainTag, std::uint16_t subTag = 0);
    // Erases every match; how many were erased.
    std::size_t removeTags(std::uint16_t mainTag, std::uint16_t subTag = 0);

    TagList& getTags() noexcept { return tags_; }
    const TagList& getTags() const noexcept { return tags_; }
    // Appends a block with a copy of the bytes.
    QvzTagData& add(const tagVEXOFILEINDEX& index, Bytes data);

    std::vector<std::uint8_t>& output() noexcept { return output_; }

private:
    tagVEXOFILEHEAD header_{};
    TagList tags_;
    std::vector<std::uint8_t> output_;
};

}  // namespace morva::qvz
