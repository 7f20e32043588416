#include <filter_chain/engine_adapters.h>

#include <cstddef>
#include <stdexcept>
#include <utility>

namespace morva::filterChain {

namespace {

template <typename From, typename To, std::size_t N>
To lookUp(const std::pair<From, To> (&table)[N], From value, const char* unknown) {
    for (const auto& [from, to] : table) {
        if (from == value) {
            return to;
        }
    }
    throw std::invalid_argument(unknown);
}

using QelProfile = qel::FilterProfile;
constexpr std::pair<FilterProfile, QelProfile> kProfiles[] = {
    {FilterProfile::standard, QelProfile::standard},
    {FilterProfile::fast, QelProfile::fast},
    {FilterProfile::good, QelProfile::good},
    {FilterProfile::superFast, QelProfile::super_fast},
    {FilterProfile::highQuality, QelProfile::super_good},
};

constexpr std::pair<PixelType, qel::ElementType> kElementTypes[] = {
    {PixelType::f32c1, qel::ElementType::float32},
    {PixelType::u16c1, qel::ElementType::uint16},
    {PixelType::u8c1, qel::ElementType::uint8},
    {PixelType::u8c3, qel::ElementType::uint8},
};

using QelBackProjection = qel::SuperResolutionFilter::BackProjectionMode;
constexpr std::pair<BackProjectionMode, QelBackProjection> kBackProjections[] = {
    {BackProjectionMode::none, QelBackProjection::disabled},
    {BackProjectionMode::standard, QelBackProjection::standard},
    {BackProjectionMode::sharp, QelBackProjection::sharp},
    {BackProjectionMode::megaSharp, QelBackProjection::mega_sharp},
};

using QelDeformation = qel::MultiModalRegistrationFilter::ProjectiveDeformation;
constexpr std::pair<ProjectiveTransformationType, QelDeformation> kDeformations[] = {
    {ProjectiveTransformationType::euclidian, QelDeformation::euclidean},
    {ProjectiveTransformationType::similarity, QelDeformation::similarity},
    {ProjectiveTransformationType::affine, QelDeformation::affine},
};

}  // namespace

qel::FilterProfile getQelFilterProfile(FilterProfile profile) {
    return lookUp(kProfiles, profile, "Unknown FilterProfile");
}

qel::ElementType getQelPixelType(PixelType pixelType) {
    return lookUp(kElementTypes, pixelType, "Unsupported pixel type");
}

qel::SuperResolutionFilter::BackProjectionMode getQelBackProjectionMode(BackProjectionMode mode) {
    return lookUp(kBackProjections, mode, "Unsupported backprojection mode");
}

qel::MultiModalRegistrationFilter::ProjectiveDeformation getQelTransformationType(
    ProjectiveTransformationType type) {
    return lookUp(kDeformations, type, "Invalid transformation type");
}

}  // namespace morva::filterChain
