#include <qvz/qvz_tag_data.h>

#include <algorithm>

namespace morva::qvz {

namespace {

bool matches(const QvzTagData& tag, std::uint16_t mainTag, std::uint16_t subTag) {
    const tagVEXOFILEINDEX& index = tag.getIndex();
    return index.mainTag == mainTag && (subTag == 0 || index.subTag == subTag);
}

}  // namespace

QvzTagData::QvzTagData(const tagVEXOFILEINDEX& index, Bytes data)
    : index_(index), data_(data.begin(), data.end()) {}

void QvzTagData::reset() noexcept {
    index_ = tagVEXOFILEINDEX{};
}

void QvzDataManager::clear() noexcept {
    tags_.clear();
    header_ = tagVEXOFILEHEAD{};
}

QvzTagData* QvzDataManager::getTag(std::uint16_t mainTag, std::uint16_t subTag) {
    const auto found = findFirstTag(mainTag, subTag);
    return found == tags_.end() ? nullptr : &*found;
}

const QvzTagData* QvzDataManager::getTag(std::uint16_t mainTag, std::uint16_t subTag) const {
    const auto found = std::find_if(tags_.begin(), tags_.end(),
                                    [&](const QvzTagData& tag) { return matches(tag, mainTag, subTag); });
    return found == tags_.end() ? nullptr : &*found;
}

QvzDataManager::TagList::iterator QvzDataManager::findFirstTag(std::uint16_t mainTag, std::uint16_t subTag) {
    return std::find_if(tags_.begin(), tags_.end(),
                        [&](const QvzTagData& tag) { return matches(tag, mainTag, subTag); });
}

bool QvzDataManager::removeTag(std::uint16_t mainTag, std::uint16_t subTag) {
    const auto found = findFirstTag(mainTag, subTag);
    if (found == tags_.end()) {
        return false;
    }
    tags_.erase(found);
    return true;
}

std::size_t QvzDataManager::removeTags(std::uint16_t mainTag, std::uint16_t subTag) {
    return tags_.remove_if([&](const QvzTagData& tag) { return matches(tag, mainTag, subTag); });
}

QvzTagData& QvzDataManager::add(const tagVEXOFILEINDEX& index, Bytes data) {
    return tags_.emplace_back(index, data);
}

}  // namespace morva::qvz
