#include <filter_chain/parameter.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

using Type = Parameter::ParameterType;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// What every numeric getter reads from one value.
struct Reads {
    std::int8_t c;
    std::uint8_t uc;
    std::int16_t s;
    std::uint16_t us;
    std::int32_t i;
    std::uint32_t ui;
    std::int64_t l;
    std::uint64_t ul;
    bool b;
    float f;
    double d;
    std::int32_t e;
};

struct ConversionCase {
    const char* what;
    ParameterValue value;
    Reads reads;
};

template <typename T>
void expectSame(T expected, T actual, const char* what, const char* getter) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << what << " " << getter;
            return;
        }
    }
    EXPECT_EQ(expected, actual) << what << " " << getter;
}

TEST(ParameterConversion, EveryKindReadsAsEveryNumber) {
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    const ConversionCase cases[] = {
        {"nothing", std::monostate{}, {0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0}},
        {"uint16 300", std::uint16_t{300}, {44, 44, 300, 300, 300, 300, 300, 300, true, 300, 300, 300}},
        {"uint8 200", std::uint8_t{200}, {-56, 200, 200, 200, 200, 200, 200, 200, true, 200, 200, 200}},
        {"int8 -1 sign-extends",
         std::int8_t{-1},
         {-1, 255, -1, 65535, -1, 0xFFFFFFFFu, -1, u64max, true, -1, -1, -1}},
        {"int32 70000 keeps low bits",
         std::int32_t{70000},
         {0x70, 0x70, 4464, 4464, 70000, 70000, 70000, 70000, true, 70000, 70000, 70000}},
        {"uint64 max converts as unsigned",
         u64max,
         {-1, 255, -1, 65535, -1, 0xFFFFFFFFu, -1, u64max, true, 1.8446744e19f, 1.8446744073709552e19, -1}},
        {"bool true", true, {1, 1, 1, 1, 1, 1, 1, 1, true, 1, 1, 1}},
        {"float -2.9 truncates", -2.9f, {-2, 0, -2, 0, -2, 0, -2, 0, true, -2.9f, double(-2.9f), -2}},
        {"double 2.9 truncates", 2.9, {2, 2, 2, 2, 2, 2, 2, 2, true, 2.9f, 2.9, 2}},
        {"double 0.25 is true", 0.25, {0, 0, 0, 0, 0, 0, 0, 0, true, 0.25f, 0.25, 0}},
        {"double NaN", nan, {0, 0, 0, 0, 0, 0, 0, 0, true, float(nan), nan, 0}},
        {"double 1e300 saturates",
         1e300,
         {127, 255, 32767, 65535, i32max, 0xFFFFFFFFu, std::numeric_limits<std::int64_t>::max(), u64max, true,
          std::numeric_limits<float>::infinity(), 1e300, i32max}},
        {"double -1e300 saturates",
         -1e300,
         {-128, 0, -32768, 0, i32min, 0, std::numeric_limits<std::int64_t>::min(), 0, true,
          -std::numeric_limits<float>::infinity(), -1e300, i32min}},
        {"float infinity saturates",
         std::numeric_limits<float>::infinity(),
         {127, 255, 32767, 65535, i32max, 0xFFFFFFFFu, std::numeric_limits<std::int64_t>::max(), u64max, true,
          std::numeric_limits<float>::infinity(), std::numeric_limits<double>::infinity(), i32max}},
        {"enumeration -3 as int32",
         Parameter::Enum{-3},
         {-3, 253, -3, 65533, -3, 0xFFFFFFFDu, -3, u64max - 2, true, -3, -3, -3}},
        {"text is never parsed", std::string("5"), {0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0}},
        {"byte block", std::vector<char>{1, 2}, {0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0}},
    };
    for (const auto& [what, value, reads] : cases) {
        const Parameter parameter = Parameter::fromVariant("p", value);
        expectSame(reads.c, parameter.getAsChar(), what, "char");
        expectSame(reads.uc, parameter.getAsUnsignedChar(), what, "unsigned char");
        expectSame(reads.s, parameter.getAsShort(), what, "short");
        expectSame(reads.us, parameter.getAsUnsignedShort(), what, "unsigned short");
        expectSame(reads.i, parameter.getAsInteger(), what, "integer");
        expectSame(reads.ui, parameter.getAsUnsignedInteger(), what, "unsigned integer");
        expectSame(reads.l, parameter.getAsLongInteger(), what, "long");
        expectSame(reads.ul, parameter.getAsUnsignedLongInteger(), what, "unsigned long");
        expectSame(reads.b, parameter.getAsBoolean(), what, "boolean");
        expectSame(reads.f, parameter.getAsFloat(), what, "float");
        expectSame(reads.d, parameter.getAsDouble(), what, "double");
        expectSame(reads.e, static_cast<std::int32_t>(parameter.getAsEnum()), what, "enum");
        // The free functions are the same conversions.
        expectSame(reads.i, getAs<int>(value), what, "getAs<int>");
        expectSame(reads.d, getAsDouble(value), what, "free double");
    }
}

struct KindCase {
    Parameter parameter;
    Type type;
    std::size_t size;
};

// One parameter of every kind, built through the typed constructors and factories.
std::vector<KindCase> everyKind() {
    std::vector<KindCase> kinds;
    kinds.push_back({Parameter("n", ParameterValue{}), Type::undefined, 0});
    kinds.push_back({Parameter("n", static_cast<signed char>(-5), -10, 10), Type::int8, 1});
    kinds.push_back({Parameter("n", static_cast<unsigned char>(250)), Type::uint8, 1});
    kinds.push_back({Parameter("n", static_cast<short>(-300)), Type::int16, 2});
    kinds.push_back({Parameter("n", static_cast<unsigned short>(60000)), Type::uint16, 2});
    kinds.push_back({Parameter("n", -70000, 0, 10), Type::int32, 4});
    kinds.push_back({Parameter("n", 4000000000u), Type::uint32, 4});
    kinds.push_back({Parameter("n", -5000000000L), Type::int64, 8});
    kinds.push_back({Parameter("n", 10000000000000000000UL), Type::uint64, 8});
    kinds.push_back({Parameter("n", true), Type::boolean, 1});
    kinds.push_back({Parameter("n", 1.5f, 0.0f, 2.0f), Type::float32, 4});
    kinds.push_back({Parameter("n", -0.125), Type::float64, 8});
    kinds.push_back({Parameter("n", "abc", "a", "z"), Type::string, 3});
    kinds.push_back({Parameter("n", std::string("a\0b", 3)), Type::string, 3});
    kinds.push_back({Parameter::fromEnum("n", Type::pointer), Type::enumeration, 4});
    kinds.push_back({Parameter("n", std::vector<char>(10, 'x')), Type::pointer, 10});
    kinds.push_back({Parameter::fromBlob("n", nullptr, 0), Type::pointer, 0});
    return kinds;
}

TEST(Parameter, TypeAndSizeOfEveryKind) {
    for (const auto& [parameter, type, size] : everyKind()) {
        EXPECT_EQ(parameter.getType(), type) << type;
        EXPECT_EQ(parameter.getSize(), size) << type;
        EXPECT_EQ(parameter.getAsPointer() == nullptr, size == 0) << type;
    }
}

TEST(Parameter, TypedConstructorsStoreValueAndBoundsInTheirOwnKind) {
    const Parameter gain("gain", 5, 0, 10, "Gain", "Signal gain");
    EXPECT_STREQ(gain.getName(), "gain");
    EXPECT_EQ(gain.getFriendlyName(), "Gain");
    EXPECT_EQ(gain.getDescription(), "Signal gain");
    EXPECT_EQ(gain.getMinRange(), ParameterValue(0));
    EXPECT_EQ(gain.getMaxRange(), ParameterValue(10));
    EXPECT_FALSE(Parameter("x", 1.0).getMinRange().has_value());

    const Parameter text("t", "abc", "a", std::nullopt);
    EXPECT_EQ(text.getMinRange(), ParameterValue(std::string("a")));
    EXPECT_FALSE(text.getMaxRange().has_value());
    EXPECT_THROW(Parameter("t", static_cast<const char*>(nullptr)), std::logic_error);
    EXPECT_THROW(Parameter("t", "abc", static_cast<const char*>(nullptr)), std::logic_error);

    // The bounds are informational: nothing ties the value to them.
    EXPECT_EQ(Parameter("g", 11, 0, 10).getAsInteger(), 11);
}

TEST(Parameter, TextAndBlockPointers) {
    const Parameter text("t", "5");
    EXPECT_STREQ(text.getAsString(), "5");
    EXPECT_EQ(text.getAsPointer(), static_cast<const void*>(text.getAsString()));
    EXPECT_EQ(Parameter("i", 5).getAsString(), nullptr);

    const std::uint8_t bytes[] = {1, 2, 3};
    const Parameter block = Parameter::fromBlob("b", Bytes(bytes));
    ASSERT_EQ(block.getSize(), 3u);
    EXPECT_EQ(std::memcmp(block.getAsPointer(), bytes, 3), 0);
    EXPECT_THROW(Parameter::fromBlob("b", nullptr, 4), std::invalid_argument);
}

TEST(Parameter, CopyThroughTypeCodeSizeAndPointerGivesAnEqualValue) {
    for (const auto& [source, type, size] : everyKind()) {
        if (type == Type::undefined) {
            continue;
        }
        Parameter target("old", 7, 0, 10, "Label");
        target.setParameter("new", source.getType(), static_cast<int>(source.getSize()),
                            source.getSize() == 0 ? "" : source.getAsPointer());
        EXPECT_EQ(target.getAsVariant(), source.getAsVariant()) << type;
        EXPECT_STREQ(target.getName(), "new");
        // Everything but the value and the name stays.
        EXPECT_EQ(target.getMinRange(), ParameterValue(0)) << type;
        EXPECT_EQ(target.getFriendlyName(), "Label");
    }
}

TEST(Parameter, SetParameterReadsTheKindsOwnWidth) {
    const std::int32_t x = 123456;
    Parameter parameter("p", 1);
    parameter.setParameter("p", Type::int32, 0, &x);
    EXPECT_EQ(parameter.getAsInteger(), x);

    const float f = 2.5f;
    parameter.setParameter("p", Type::float32, 4, &f);
    EXPECT_EQ(parameter.getType(), Type::float32);
    EXPECT_EQ(parameter.getAsFloat(), 2.5f);

    parameter.setParameter("p", Type::pointer, 0, &x);
    EXPECT_EQ(parameter.getType(), Type::pointer);
    EXPECT_EQ(parameter.getAsPointer(), nullptr);

    // A boolean byte other than 0 or 1 is stored as true.
    const std::uint8_t two = 2;
    parameter.setParameter("p", Type::boolean, 1, &two);
    EXPECT_EQ(parameter.getAsVariant(), ParameterValue(true));
    EXPECT_EQ(parameter.getAsInteger(), 1);

    const std::uint8_t bytes[] = {9, 8};
    parameter.setParameter("blob", Bytes(bytes));
    EXPECT_EQ(parameter.getAsVariant(), ParameterValue(std::vector<char>{9, 8}));
    parameter.setParameter("blob", Bytes());
    EXPECT_EQ(parameter.getSize(), 0u);
}

TEST(Parameter, SetParameterRefusalsChangeNothing) {
    struct Refusal {
        Type type;
        int size;
        bool nullData;
        const char* message;  // null: std::length_error
        bool logged;
    };
    const Refusal refusals[] = {
        {Type::int32, 4, true, "pData is nullptr", true},
        {Type::undefined, 0, false, "Invalid type: 0", true},
        {static_cast<Type>(15), 4, false, "Invalid type: 15", true},
        {static_cast<Type>(255), 4, false, "Invalid type: 255", true},
        {Type::string, -1, false, nullptr, false},
        {Type::pointer, -4, false, nullptr, false},
    };
    const char data[8] = {};
    for (const auto& refusal : refusals) {
        tkv_test::LogCapture log(LogLevel::error);
        Parameter parameter("p", 42, 0, 100);
        const void* pointer = refusal.nullData ? nullptr : data;
        if (refusal.message != nullptr) {
            try {
                parameter.setParameter("q", refusal.type, refusal.size, pointer);
                ADD_FAILURE() << refusal.message;
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), refusal.message);
            }
        } else {
            EXPECT_THROW(parameter.setParameter("q", refusal.type, refusal.size, pointer), std::length_error);
        }
        EXPECT_EQ(parameter.getAsVariant(), ParameterValue(42)) << refusal.type;
        EXPECT_STREQ(parameter.getName(), "p");
        if (refusal.logged) {
            ASSERT_EQ(log.Texts().size(), 1u);
            EXPECT_THAT(log.Texts()[0], HasSubstr(refusal.message));
        } else {
            EXPECT_TRUE(log.Texts().empty());
        }
    }
}

TEST(Parameter, EnumerationNames) {
    const Parameter::EnumNames names{{"nearest", 0}, {"linear", 1}, {"bilinear", 1}, {"cubic", 2}};
    const Parameter mode = Parameter::fromEnum("mode", Type::int8, "Mode", "", names);
    EXPECT_EQ(mode.getAsInteger(), 1);
    EXPECT_EQ(mode.getEnumValueByName("cubic"), 2);
    EXPECT_EQ(mode.getEnumNameByValue(0), "nearest");
    EXPECT_THAT(mode.getEnumNameByValue(1), testing::AnyOf("linear", "bilinear"));
    EXPECT_EQ(mode.getEnumNameByValue(7), "");
    EXPECT_THAT(mode.getEnumNames(), UnorderedElementsAre("nearest", "linear", "bilinear", "cubic"));
    EXPECT_EQ(mode.getEnums(), names);
    EXPECT_EQ(Parameter::fromEnum("mode", Type::int8).getEnums(), std::nullopt);

    struct Refusal {
        const char* what;
        Parameter parameter;
        std::function<void(const Parameter&)> call;
        const char* message;
    };
    const Parameter withoutNames = Parameter::fromEnum("m", Type::int8);
    const Parameter integerWithNames("m", 1, std::nullopt, std::nullopt, "", "", names);
    const Refusal refusals[] = {
        {"unknown name", mode, [](const Parameter& p) { p.getEnumValueByName("missing"); },
         "Unsupported enumeration name: missing"},
        {"names are case-sensitive", mode, [](const Parameter& p) { p.getEnumValueByName("Cubic"); },
         "Unsupported enumeration name: Cubic"},
        {"no table", withoutNames, [](const Parameter& p) { p.getEnumNames(); },
         "Have no valid enumerations"},
        {"no table by value", withoutNames, [](const Parameter& p) { p.getEnumNameByValue(0); },
         "Have no valid enumerations"},
        {"not an enumeration", integerWithNames, [](const Parameter& p) { p.getEnumNames(); },
         "Only valid for enumeration types"},
        {"not an enumeration by name", integerWithNames,
         [](const Parameter& p) { p.getEnumValueByName("linear"); }, "Only valid for enumeration types"},
        {"table of a non-enumeration", integerWithNames, [](const Parameter& p) { p.getEnums(); },
         "Only valid for enumeration types"},
    };
    for (const auto& refusal : refusals) {
        try {
            refusal.call(refusal.parameter);
            ADD_FAILURE() << refusal.what;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), refusal.message) << refusal.what;
        }
    }
}

TEST(Parameter, SpanOverTheBytes) {
    const float floats[] = {1.0f, 2.0f, 3.0f};
    const Parameter block = Parameter::fromBlob("f", floats, sizeof(floats));
    const auto span = block.getAsSpan<float>();
    ASSERT_EQ(span.size(), 3u);
    EXPECT_EQ(span[2], 3.0f);
    EXPECT_EQ(span.data(), block.getAsPointer());

    const Parameter odd = Parameter::fromBlob("f", floats, 10);
    try {
        odd.getAsSpan<float>();
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Parameter::getAsSpan: invalid template type");
    }
    EXPECT_EQ(odd.getAsSpan<std::uint16_t>().size(), 5u);
}

TEST(Parameter, TypePrintsAsNameAndFormatsAsCode) {
    const std::pair<unsigned, const char*> cases[] = {
        {0, "Parameter::ParameterType::undefined"},
        {9, "Parameter::ParameterType::boolean"},
        {13, "Parameter::ParameterType::enumeration"},
        {14, "Parameter::ParameterType::pointer"},
        {15, "Unknown parameter type 15"},
        {20, "Unknown parameter type 20"},
    };
    for (const auto& [code, text] : cases) {
        std::ostringstream stream;
        stream << static_cast<Type>(code);
        EXPECT_EQ(stream.str(), text);
    }
    EXPECT_EQ(fmt::format("{}", Type::enumeration), "13");
    EXPECT_EQ(fmt::format("{:>8}|{:x}", Type::enumeration, Type::pointer), "13|14");
}

TEST(Parameter, CopiesAndMovesMemberByMember) {
    Parameter original =
        Parameter::fromEnum("m", Type::uint8, "Label", "Text", Parameter::EnumNames{{"a", 2}});
    Parameter copy = original;
    Parameter moved = std::move(original);
    for (const Parameter* p : {&copy, &moved}) {
        EXPECT_STREQ(p->getName(), "m");
        EXPECT_EQ(p->getAsInteger(), 2);
        EXPECT_EQ(p->getEnumNameByValue(2), "a");
        EXPECT_EQ(p->getDescription(), "Text");
    }
    copy.setValue(1.5);
    copy.setName("other");
    EXPECT_EQ(copy.getType(), Type::float64);
    EXPECT_EQ(moved.getType(), Type::enumeration);
}

}  // namespace
}  // namespace morva::filterChain
