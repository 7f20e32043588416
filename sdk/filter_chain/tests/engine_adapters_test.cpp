#include <filter_chain/engine_adapters.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace morva::filterChain {
namespace {

template <typename From, typename To>
void expectRefused(To (*adapter)(From), int number, const std::string& refusal) {
    SCOPED_TRACE(number);
    try {
        adapter(static_cast<From>(number));
        ADD_FAILURE() << "no refusal";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), refusal);
    }
}

// Runs every enumerator of the filter-chain enumeration (by its name map) through the adapter: those in
// expected give that engine number, all others throw the text. Every engine number is reached.
template <typename From, typename To>
void checkTable(const EnumNameMap& names, To (*adapter)(From), const std::map<std::string, int>& expected,
                const std::set<int>& engineValues, const std::string& refusal) {
    std::set<int> reached;
    for (const auto& [name, number] : names) {
        SCOPED_TRACE(name);
        const auto found = expected.find(name);
        if (found == expected.end()) {
            expectRefused(adapter, number, refusal);
            continue;
        }
        const int engine = static_cast<int>(adapter(static_cast<From>(number)));
        EXPECT_EQ(engine, found->second);
        reached.insert(engine);
    }
    EXPECT_EQ(reached, engineValues);
    for (const auto& entry : expected) {
        EXPECT_EQ(names.count(entry.first), 1u) << entry.first;
    }
}

TEST(EngineAdapters, FilterProfileCrossesTheSuperProfiles) {
    using Qel = qel::FilterProfile;
    checkTable(getEnumMapFilterProfile(), getQelFilterProfile,
               {{"standard", 0}, {"fast", 1}, {"good", 2}, {"superFast", 4}, {"highQuality", 3}},
               {static_cast<int>(Qel::standard), static_cast<int>(Qel::fast), static_cast<int>(Qel::good),
                static_cast<int>(Qel::super_good), static_cast<int>(Qel::super_fast)},
               "Unknown FilterProfile");
    EXPECT_EQ(getQelFilterProfile(FilterProfile::superFast), Qel::super_fast);
    EXPECT_EQ(getQelFilterProfile(FilterProfile::highQuality), Qel::super_good);
    for (const int number : {5, 255}) {
        expectRefused(getQelFilterProfile, number, "Unknown FilterProfile");
    }
}

TEST(EngineAdapters, PixelTypeGivesTheElementTypeOnly) {
    // u16c2, u8c4, the float types with channels and undefined have no element type of their own.
    checkTable(getEnumMapPixelType(), getQelPixelType,
               {{"f32c1", 12}, {"u16c1", 3}, {"u8c1", 1}, {"u8c3", 1}},
               {static_cast<int>(qel::ElementType::uint8), static_cast<int>(qel::ElementType::uint16),
                static_cast<int>(qel::ElementType::float32)},
               "Unsupported pixel type");
    EXPECT_EQ(getQelPixelType(PixelType::u8c3), getQelPixelType(PixelType::u8c1));
    expectRefused(getQelPixelType, 3, "Unsupported pixel type");  // no single pixel type
}

TEST(EngineAdapters, BackProjectionModeNumberForNumber) {
    using Qel = qel::SuperResolutionFilter::BackProjectionMode;
    checkTable(getEnumMapBackProjectionMode(), getQelBackProjectionMode,
               {{"none", 0}, {"standard", 1}, {"sharp", 2}, {"megaSharp", 3}},
               {static_cast<int>(Qel::disabled), static_cast<int>(Qel::standard),
                static_cast<int>(Qel::sharp), static_cast<int>(Qel::mega_sharp)},
               "Unsupported backprojection mode");
    for (const int number : {4, 255}) {
        expectRefused(getQelBackProjectionMode, number, "Unsupported backprojection mode");
    }
}

TEST(EngineAdapters, TransformationTypeNumberForNumber) {
    using Qel = qel::MultiModalRegistrationFilter::ProjectiveDeformation;
    checkTable(
        getEnumMapProjectiveTransformationType(), getQelTransformationType,
        {{"euclidian", 0}, {"similarity", 1}, {"affine", 2}},
        {static_cast<int>(Qel::euclidean), static_cast<int>(Qel::similarity), static_cast<int>(Qel::affine)},
        "Invalid transformation type");
    for (const int number : {3, 255}) {
        expectRefused(getQelTransformationType, number, "Invalid transformation type");
    }
}

}  // namespace
}  // namespace morva::filterChain
