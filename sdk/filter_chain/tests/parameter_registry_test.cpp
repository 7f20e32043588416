#include <filter_chain/parameter_registry.h>

#include <functional>

#include <gtest/gtest.h>

namespace morva::filterChain {
namespace {

using Type = Parameter::ParameterType;

enum class Interpolation : std::uint8_t { nearest = 0, linear = 1, cubic = 2 };

// A filter's settings, registered the ways filters do it.
class Settings {
public:
    Settings() {
        registry.registerParameter("gain", this, &Settings::getGain, &Settings::setGain, 0, 10, "Gain",
                                   "Signal gain");
        registry.registerParameter("interpolation", this, &Settings::getInterpolation,
                                   &Settings::setInterpolation, {}, {}, "Interpolation", "",
                                   Parameter::EnumNames{{"nearest", 0}, {"linear", 1}, {"cubic", 2}});
        registry.registerParameter<std::string>(
            "label", [this] { return label; }, [this](std::string text) { label = std::move(text); });
        registry.registerParameter<span<const float>>(
            "weights", [this] { return span<const float>(weights); },
            [this](span<const float> values) { weights.assign(values.begin(), values.end()); });
        registry.registerParameter<float>(
            "level", [this] { return level; }, [this](float value) { level = value; }, -1.0f, 1.0f);
        registry.registerParameter<ParameterValue>(
            "any", [this] { return any; }, [this](ParameterValue value) { any = std::move(value); });
        registry.registerParameter<bool>("readOnly", [] { return true; }, {});
        registry.registerParameter("writeOnly",
                                   ParameterRegistry::RegisteredParameter{
                                       {}, [this](const Parameter& p) { level = p.getAsFloat(); }});
        registry.registerParameter(
            "mode", ParameterRegistry::RegisteredParameter{[] { return Parameter("mode", 1); }, {}});
    }

    int getGain() const { return gain; }
    void setGain(int value) { gain = value; }
    Interpolation getInterpolation() const { return interpolation; }
    void setInterpolation(Interpolation value) { interpolation = value; }

    ParameterRegistry registry;
    int gain = 3;
    Interpolation interpolation = Interpolation::linear;
    std::string label = "thermal";
    std::vector<float> weights{0.5f, 0.25f};
    float level = 0.0f;
    ParameterValue any = 7u;
};

template <typename E>
void expectThrowsWithText(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), text);
    }
}

TEST(ParameterRegistry, ReadsBuildCompleteParametersInRegistrationOrder) {
    Settings settings;
    const auto& registry = settings.registry;
    ASSERT_EQ(registry.getCount(), 9);

    const Parameter gain = registry.getParameter(0);
    EXPECT_STREQ(gain.getName(), "gain");
    EXPECT_EQ(gain.getAsVariant(), ParameterValue(3));
    EXPECT_EQ(gain.getMinRange(), ParameterValue(0));
    EXPECT_EQ(gain.getMaxRange(), ParameterValue(10));
    EXPECT_EQ(gain.getFriendlyName(), "Gain");
    EXPECT_EQ(gain.getDescription(), "Signal gain");

    const Parameter interpolation = registry.getParameter("interpolation");
    EXPECT_EQ(interpolation.getType(), Type::enumeration);
    EXPECT_EQ(interpolation.getEnumNameByValue(interpolation.getAsInteger()), "linear");
    EXPECT_FALSE(interpolation.getMinRange().has_value());

    const Parameter weights = registry.getParameter("weights");
    EXPECT_EQ(weights.getType(), Type::pointer);
    EXPECT_EQ(weights.getSize(), 8u);
    EXPECT_EQ(weights.getAsSpan<float>()[1], 0.25f);

    EXPECT_EQ(registry.getParameter("label").getAsVariant(), ParameterValue(std::string("thermal")));
    EXPECT_EQ(registry.getParameter("level").getMaxRange(), ParameterValue(1.0f));
    EXPECT_EQ(registry.getParameter("any").getAsVariant(), ParameterValue(7u));
    EXPECT_EQ(registry.getParameter("readOnly").getAsVariant(), ParameterValue(true));
}

TEST(ParameterRegistry, WritesConvertToTheSettingsOwnType) {
    Settings settings;
    auto& registry = settings.registry;
    const float floats[] = {1.0f, 2.0f, 3.0f};

    registry.setParameter(Parameter("gain", 7.9));
    EXPECT_EQ(settings.gain, 7);
    // The bounds are published, not enforced: the setter decides.
    registry.setParameter(Parameter("gain", 11));
    EXPECT_EQ(settings.gain, 11);
    registry.setParameter(Parameter::fromEnum("interpolation", Interpolation::cubic));
    EXPECT_EQ(settings.interpolation, Interpolation::cubic);
    registry.setParameter(Parameter("interpolation", 0));
    EXPECT_EQ(settings.interpolation, Interpolation::nearest);
    registry.setParameter(Parameter("level", 0.5));
    EXPECT_EQ(settings.level, 0.5f);
    registry.setParameter(Parameter("label", std::string("a\0b", 3)));
    EXPECT_EQ(settings.label, std::string("a\0b", 3));
    registry.setParameter(Parameter::fromBlob("weights", floats, sizeof(floats)));
    EXPECT_EQ(settings.weights, std::vector<float>(floats, floats + 3));
    registry.setParameter(Parameter("any", "text"));
    EXPECT_EQ(settings.any, ParameterValue(std::string("text")));
    registry.setParameter(Parameter("writeOnly", 2));
    EXPECT_EQ(settings.level, 2.0f);
}

TEST(ParameterRegistry, Refusals) {
    Settings settings;
    auto& registry = settings.registry;
    const float floats[] = {1.0f, 2.0f, 3.0f};
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    const Case invalid[] = {
        {"registered twice", [&] { registry.registerParameter<int>("gain", {}, {}); },
         "Parameter \"gain\" already registered"},
        {"unknown name", [&] { registry.getParameter("missing"); }, "Unsupported parameter name: missing"},
        {"names are case-sensitive", [&] { registry.setParameter(Parameter("Gain", 1)); },
         "Unsupported parameter name: Gain"},
        {"write-only", [&] { registry.getParameter(7); }, "Unsupported parameter: 7"},
        {"write-only by name", [&] { registry.getParameter("writeOnly"); }, "Unsupported parameter: 7"},
        {"read-only", [&] { registry.setParameter(Parameter("mode", 2)); }, "Unsupported parameter: mode"},
        {"blob of a size the elements do not divide",
         [&] { registry.setParameter(Parameter::fromBlob("weights", floats, 10)); },
         "Parameter::getAsSpan: invalid template type"},
        {"number for a span", [&] { registry.setParameter(Parameter("weights", 1.0f)); },
         "Parameter \"weights\" holds Parameter::ParameterType::float32, not a byte block"},
        {"number for a text", [&] { registry.setParameter(Parameter("label", 5)); },
         "Parameter \"label\" holds Parameter::ParameterType::int32, not a text"},
    };
    for (const auto& [what, call, text] : invalid) {
        SCOPED_TRACE(what);
        expectThrowsWithText<std::invalid_argument>(call, text);
    }
    for (const int index : {-1, 9, 1000}) {
        expectThrowsWithText<std::out_of_range>([&] { registry.getParameter(index); },
                                                "Parameter index is out of range, must be within: [0, 9)");
    }
    // Nothing of that changed the registry or the settings.
    EXPECT_EQ(registry.getCount(), 9);
    EXPECT_EQ(settings.gain, 3);
    EXPECT_EQ(settings.label, "thermal");
    EXPECT_EQ(settings.weights.size(), 2u);
    // An empty typed callable fails only when used.
    EXPECT_THROW(registry.setParameter(Parameter("readOnly", false)), std::bad_function_call);
}

TEST(ParameterRegistry, EmptyNameIsAnOrdinaryName) {
    ParameterRegistry registry;
    int value = 0;
    registry.registerParameter<int>(
        "", [&] { return value; }, [&](int v) { value = v; });
    registry.setParameter(Parameter("", 4));
    EXPECT_EQ(registry.getParameter("").getAsInteger(), 4);
    EXPECT_THROW(registry.registerParameter<int>("", {}, {}), std::invalid_argument);
}

}  // namespace
}  // namespace morva::filterChain
