#include <filter_chain/parameters_object.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace morva::filterChain {
namespace {

std::vector<Parameter> named(const std::vector<std::string>& names) {
    std::vector<Parameter> parameters;
    int value = 0;
    for (const auto& name : names) {
        parameters.emplace_back(name, value++);
    }
    return parameters;
}

std::vector<std::string> namesOf(const ParametersObject& object) {
    std::vector<std::string> names;
    for (const Parameter& parameter : object.getParameters()) {
        names.emplace_back(parameter.getName());
    }
    return names;
}

TEST(ParametersObject, SortsNamesByUnsignedBytes) {
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> sorted;
    } cases[] = {
        {{"b", "a", "c"}, {"a", "b", "c"}},
        {{"a", "A"}, {"A", "a"}},
        {{"scaleMinSignal", "scaleMaxSignal", "scaleColorSlots", "scale"},
         {"scale", "scaleColorSlots", "scaleMaxSignal", "scaleMinSignal"}},
        {{"\xC3\xA9t\xC3\xA9", "z", "", "Z"}, {"", "Z", "z", "\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& [given, sorted] : cases) {
        std::vector<Parameter> parameters = named(given);
        const ParametersObject object(std::move(parameters));
        EXPECT_TRUE(parameters.empty());
        EXPECT_EQ(namesOf(object), sorted);
    }
}

TEST(ParametersObject, RefusesDuplicateNames) {
    const struct {
        std::vector<std::string> given;
        const char* message;
    } cases[] = {
        {{"x", "y", "x"}, "Duplicate parameters found: x"},
        {{"b", "b", "a", "a"}, "Duplicate parameters found: a"},
        {{"", ""}, "Duplicate parameters found: "},
    };
    for (const auto& [given, message] : cases) {
        try {
            ParametersObject object(named(given));
            ADD_FAILURE() << message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_NO_THROW(ParametersObject(named({"a", "A"})));
}

TEST(ParametersObject, FindsExactNamesOnly) {
    const ParametersObject object(named({"scaleMinSignal", "scaleMaxSignal", ""}));
    const Parameter* found = object.find("scaleMaxSignal");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &object.getParameters()[1]);
    EXPECT_EQ(found->getAsInteger(), 1);
    EXPECT_EQ(object.find("scale"), nullptr);
    EXPECT_EQ(object.find("scaleMaxSignalX"), nullptr);
    EXPECT_EQ(object.find("ScaleMaxSignal"), nullptr);
    EXPECT_EQ(object.find(""), &object.getParameters()[0]);
}

TEST(ParametersObject, EmptyListIsStampedAtFrameZero) {
    const ParametersObject object(std::vector<Parameter>{});
    EXPECT_TRUE(object.getParameters().empty());
    EXPECT_EQ(object.find(""), nullptr);
    EXPECT_NE(object.getFrameId().timeStamp, 0);
    EXPECT_EQ(object.getFrameIndex(), 0u);
    // Receivers tell it from other objects by its dynamic type.
    const Object& base = object;
    EXPECT_NE(dynamic_cast<const ParametersObject*>(&base), nullptr);
}

}  // namespace
}  // namespace morva::filterChain
