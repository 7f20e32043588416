#pragma once
// Fixtures of the fusion tests: the simulated frame with parts left out, and an image after a store to
// memory and a reload.

#include <memory>

#include <qvz/default_records.h>

#include "sysimg_pixels_support.h"

namespace morva::formats::alpha::test {

inline std::unique_ptr<SysImg> loaded(const Bytes& bytes) {
    auto image = std::make_unique<SysImg>();
    EXPECT_FALSE(image->loadImage(span<const unsigned char>(bytes), true));
    return image;
}

// The simulated frame (IR, visual and basic data) with a default fusion record, as a store writes it.
inline Bytes fusionFrame() {
    const auto image = loaded(simulatorFrame());
    const auto record = qvz::createDefaultFusionData(*image->getBasicImageData());
    tagVEXOFILEINDEX index{};
    index.mainTag = QVZ_TAG_FUSION;
    index.subTag = 1;
    index.version = records::kFusionDataRevision;
    index.dataSize = sizeof(record);
    EXPECT_FALSE(image->insertFusion({index, &record}));
    const auto bytes = stored(*image);
    return {bytes.begin(), bytes.end()};
}

// The fusion frame written again by the container writer without the parts of one main tag.
inline Bytes frameWithout(QVZ_TAG_MAIN_T tag) {
    return rewrittenFrame(fusionFrame(), tag);
}

// The image as a reload of its store to memory shows it.
inline std::unique_ptr<SysImg> reloaded(const SysImg& image) {
    const auto bytes = stored(image);
    return loaded(Bytes(bytes.begin(), bytes.end()));
}

}  // namespace morva::formats::alpha::test
