#include <vexo/resource_value.h>
#include <vexo/resource_value_set.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using VEXO::CResourceValue;
using Value = CResourceValue;

TEST(CResourceValueTest, ByteConstructorCopyModes) {
    char bytes[3] = {1, 2, 3};
    const Value copied(bytes, 3, Value::COPY_OWN, Value::HINT_NONE, 7);
    bytes[0] = 9;
    char* out = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(copied.GetTransparent(&out, size, revision, Value::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(size, 3U);
    EXPECT_EQ(revision, 7U);

    const Value referring(bytes, 3, Value::COPY_REFERENCE, Value::HINT_NONE);
    ASSERT_EQ(referring.GetTransparent(&out, size, revision, Value::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(out, bytes);  // the caller's memory itself

    auto* handed = new char[2]{5, 6};
    { const Value owner(handed, 2, Value::COPY_TAKE_OVER, Value::HINT_NONE); }  // released with delete[]

    const Value empty(nullptr, 4, Value::COPY_REFERENCE, Value::HINT_NONE);
    EXPECT_EQ(empty.GetSize(), 0U);
    EXPECT_EQ(Value(Value::RES_VAL_TRANSPARENT).GetSize(), 0U);
}

TEST(CResourceValueTest, GetTransparentModes) {
    Value value(Value::RES_VAL_TRANSPARENT);
    ASSERT_EQ(value.Set("abcde", 5, Value::COPY_OWN, 3), VEXO::RES_OK);
    char* out = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(value.GetTransparent(&out, size, revision, Value::COPY_OWN), VEXO::RES_OK);
    const std::unique_ptr<char[]> owned(out);
    EXPECT_EQ(std::memcmp(out, "abcde", 5), 0);

    char small[4];
    out = small;
    size = sizeof small;
    EXPECT_EQ(value.GetTransparent(&out, size, revision, Value::COPY_INTO_EXISTING), VEXO::ERR_BAD_DATA);
    char big[8] = {};
    out = big;
    size = sizeof big;
    ASSERT_EQ(value.GetTransparent(&out, size, revision, Value::COPY_INTO_EXISTING), VEXO::RES_OK);
    EXPECT_EQ(size, 5U);
    EXPECT_EQ(std::memcmp(big, "abcde", 5), 0);

    EXPECT_EQ(Value(5).GetTransparent(&out, size, revision, Value::COPY_REFERENCE), VEXO::ERR_ILLEGAL_MODE);
    const double number = 1.5;
    const Value doubleValue(number);
    ASSERT_EQ(doubleValue.GetAsTransparent(&out, size, Value::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(size, 8U);
    EXPECT_EQ(std::memcmp(out, &number, 8), 0);
}

// A block of two fragments, "ab" and "cd" (built in place: a copy would join them).
class TwoFragments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(value.AddFragment("ab", 2, Value::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(value.AddFragment("cd", 2, Value::COPY_OWN), VEXO::RES_OK);
    }

    Value value{Value::RES_VAL_TRANSPARENT};
};

TEST_F(TwoFragments, FragmentsAreJoinedWhenCopiedOutButNotLent) {
    char* out = nullptr;
    unsigned size = 9;
    unsigned revision = 0;
    ASSERT_EQ(value.GetTransparent(&out, size, revision, Value::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(out, nullptr);  // several fragments cannot be borrowed as one
    EXPECT_EQ(size, 0U);
    ASSERT_EQ(value.GetTransparent(&out, size, revision, Value::COPY_OWN), VEXO::RES_OK);
    const std::unique_ptr<char[]> joined(out);
    EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
}

TEST_F(TwoFragments, CopyIntoExistingFragmentsFitsTheirSizeOnly) {
    EXPECT_EQ(value.Set("wxyz", 4, Value::COPY_INTO_EXISTING, 2), VEXO::RES_OK);
    EXPECT_EQ(value.Set("vwxyz", 5, Value::COPY_INTO_EXISTING, 2), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(value.GetRevision(), 2U);
}

TEST_F(TwoFragments, ACopyOfFragmentsIsOneOwnFragment) {
    const Value copy(value);
    EXPECT_EQ(copy.GetFragmentCount(), 1U);
}

TEST_F(TwoFragments, SettingNoBytesEmptiesABlockAndBytesSuitNoOtherType) {
    EXPECT_EQ(value.Set(nullptr, 0, Value::COPY_OWN, 4), VEXO::RES_OK);
    EXPECT_EQ(value.GetSize(), 0U);
    EXPECT_EQ(Value(1).Set("x", 1, Value::COPY_OWN, 0), VEXO::ERR_BAD_DATA);
}

TEST(CResourceValueTest, ReinterpretCopyTypeHandsOwnershipOver) {
    Value value(Value::RES_VAL_TRANSPARENT);
    ASSERT_EQ(value.Set("data", 4, Value::COPY_OWN, 0), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, Value::COPY_REFERENCE);
    EXPECT_EQ(value.ReinterpretCopyType(Value::COPY_REFERENCE), VEXO::RES_OK);
    value = Value();  // no longer releases the bytes
    delete[] bytes;   // the caller owns them now
}

TEST(CResourceValueTest, CompareRules) {
    EXPECT_EQ(Value(1).Compare(Value(1)), 0);
    EXPECT_EQ(Value(1).Compare(Value(2)), 1);
    EXPECT_EQ(Value(1).Compare(Value(true)), static_cast<int>(VEXO::ERR_RES_WRONG_TYPE));
    EXPECT_EQ(Value("a").Compare(Value("b")), -1);
    EXPECT_EQ(Value(L"b").Compare(Value(L"a")), 1);
    const Value first("xyz", 3, Value::COPY_OWN, Value::HINT_NONE, 1);
    EXPECT_EQ(first.Compare(Value("xyz", 3, Value::COPY_OWN, Value::HINT_NONE, 1)), 0);
    EXPECT_NE(first.Compare(Value("xyz", 3, Value::COPY_OWN, Value::HINT_NONE, 2)), 0);  // revision differs
    EXPECT_NE(first.Compare(Value("xy", 2, Value::COPY_OWN, Value::HINT_NONE, 1)), 0);
    Value fragmented(Value::RES_VAL_TRANSPARENT);
    fragmented.SetRevision(1);
    fragmented.AddFragment("x", 1, Value::COPY_OWN);
    fragmented.AddFragment("yz", 2, Value::COPY_OWN);
    EXPECT_NE(first.Compare(fragmented), 0);
}

TEST(CResourceValueTest, IntegerLimitsRefuseValuesOutsideAndOtherTypes) {
    Value ranged(5, 0, 10);
    EXPECT_EQ(ranged.Set(11), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(ranged.GetInt(), 5);
    EXPECT_EQ(ranged.Set(10), VEXO::RES_OK);
    EXPECT_EQ(ranged.Set(1.0), VEXO::ERR_BAD_DATA);
    CText limits;
    EXPECT_EQ(ranged.GetLimitsAsAscii(limits, true), VEXO::RES_OK);
    EXPECT_STREQ(limits.AsChar(), "[0, 10]");
}

TEST(CResourceValueTest, AValueWithoutLimitsReportsNone) {
    int minimum = 0;
    int maximum = 0;
    EXPECT_EQ(Value(1).GetLimits(minimum, maximum), VEXO::ERR_NOT_FOUND);
    CText limits;
    EXPECT_EQ(Value(1).GetLimitsAsAscii(limits, true), VEXO::ERR_NOT_FOUND);
}

TEST(CResourceValueTest, DoubleLimitsRefuseNanAndValuesOutside) {
    Value temperature(300.0, 0.0, 1000.0, Value::HINT_KELVIN);
    EXPECT_EQ(temperature.Set(std::nan("")), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(temperature.Set(-1.0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_STREQ(temperature.GetAsAscii(true).AsChar(), "26.850C");
    EXPECT_STREQ(temperature.GetAsAscii(false).AsChar(), "300");
}

TEST(CResourceValueTest, AnEnumerationStoresTheListsOwnEntry) {
    const char* const choices[] = {"Off", "Auto", nullptr};
    Value mode("auto", choices, Value::HINT_NONE, false);
    EXPECT_STREQ(mode.GetAscii(), "Auto");  // the stored text is the list's entry
    EXPECT_EQ(mode.Set("OFF"), VEXO::RES_OK);
    EXPECT_STREQ(mode.GetAscii(), "Off");
    EXPECT_EQ(mode.Set("manual"), VEXO::ERR_OUT_OF_RANGE);
}

TEST(CResourceValueTest, ACaseSensitiveEnumerationRefusesOtherCaseAndHandsOutItsList) {
    const char* const choices[] = {"Off", "Auto", nullptr};
    Value strict("Off", choices, Value::HINT_NONE, true);
    EXPECT_EQ(strict.Set("off"), VEXO::ERR_OUT_OF_RANGE);
    char** allowed = nullptr;
    bool caseSensitive = false;
    ASSERT_EQ(strict.GetLimits(&allowed, caseSensitive), VEXO::RES_OK);
    EXPECT_STREQ(allowed[1], "Auto");
    EXPECT_EQ(allowed[2], nullptr);
    EXPECT_TRUE(caseSensitive);
}

TEST(CResourceValueTest, ALengthLimitCutsNarrowAndWideTexts) {
    Value label("abcdef", 4, Value::HINT_NONE);
    EXPECT_STREQ(label.GetAscii(), "abcd");
    EXPECT_EQ(label.Set("0123456"), VEXO::RES_OK);
    EXPECT_STREQ(label.GetAscii(), "0123");
    Value wide(L"", 3, Value::HINT_NONE);
    wide.Set(L"wxyz");
    EXPECT_STREQ(wide.GetUnicode(), L"wxy");
}

TEST(CResourceValueTest, LimitKindsCoexistAndTheirListsFollowCopies) {
    const char* const choices[] = {"Off", "Automatic", nullptr};
    auto mode = std::make_unique<Value>(Value::RES_VAL_ASCII);
    ASSERT_EQ(mode->SetLimits(3U), VEXO::RES_OK);
    ASSERT_EQ(mode->SetLimits(choices, false), VEXO::RES_OK);
    ASSERT_EQ(mode->SetLimits(0, 5), VEXO::RES_OK);
    EXPECT_EQ(mode->SetLimits(5, 0), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(mode->Set("automatic"), VEXO::RES_OK);
    EXPECT_STREQ(mode->GetAscii(), "Automatic");  // the list decides; the length does not cut its entries
    unsigned maxLength = 0;
    EXPECT_EQ(mode->GetLimits(maxLength), VEXO::RES_OK);
    EXPECT_EQ(maxLength, 3U);
    CText text;
    ASSERT_EQ(mode->GetLimitsAsAscii(text, false), VEXO::RES_OK);
    EXPECT_STREQ(text.AsChar(), "[0, 5]; max. length 3; {Off|Automatic}");

    // Copies, moves and shapes hand out arrays of their own: the values they came from are gone before
    // the arrays are read.
    const Value copy(*mode);
    Value assigned;
    assigned = *mode;
    Value shaped;
    shaped.TakeShape(*mode);
    auto spare = std::make_unique<Value>(*mode);
    const Value moved(std::move(*spare));
    mode.reset();
    spare.reset();
    const Value* const handedOn[] = {&copy, &moved, &assigned, &shaped};
    for (const Value* value : handedOn) {
        char** allowed = nullptr;
        bool caseSensitive = true;
        ASSERT_EQ(value->GetLimits(&allowed, caseSensitive), VEXO::RES_OK);
        EXPECT_STREQ(allowed[0], "Off");
        EXPECT_STREQ(allowed[1], "Automatic");
        EXPECT_EQ(allowed[2], nullptr);
        EXPECT_FALSE(caseSensitive);
    }
    shaped.SetType(Value::RES_VAL_ASCII);
    EXPECT_FALSE(shaped.HasLimits());
}

TEST(CResourceValueTest, TextFormsWithHints) {
    EXPECT_STREQ(Value(true, Value::HINT_ON_OFF).GetAsAscii(true).AsChar(), "on");
    EXPECT_STREQ(Value(true, Value::HINT_ON_OFF).GetAsAscii(false).AsChar(), "true");
    EXPECT_STREQ(Value(255, Value::HINT_HEX).GetAsAscii(true).AsChar(), "0xff");
    EXPECT_STREQ(Value(5, Value::HINT_BINARY).GetAsAscii(true).AsChar(),
                 "00000000 00000000 00000000 00000101");
    EXPECT_STREQ(Value(0.1).GetAsAscii().AsChar(), "0.1");
    EXPECT_STREQ(Value("\x01\xff", 2, Value::COPY_OWN, Value::HINT_NONE).GetAsAscii().AsChar(), "0x01 0xff");
    // A huge temperature is shown whole, not cut to a buffer: 1e300 has 301 integer digits.
    const std::string huge = Value(1e300, Value::HINT_KELVIN).GetAsAscii(true).AsChar();
    EXPECT_EQ(huge.size(), 301U + std::strlen(".000C"));
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.substr(huge.size() - 5), ".000C");
}

TEST(CResourceValueTest, EachTypeHasItsLetter) {
    CText letter;
    for (const auto& [value, expected] :
         {std::pair{Value(true), "b"}, std::pair{Value(1), "i"}, std::pair{Value(1.0), "d"},
          std::pair{Value("a"), "a"}, std::pair{Value(L"u"), "u"},
          std::pair{Value(Value::RES_VAL_TRANSPARENT), "t"}, std::pair{Value(), "?"}}) {
        value.TypeAsAscii(0, letter);
        EXPECT_STREQ(letter.AsChar(), expected);
    }
}

TEST(CResourceValueTest, CharArrayConversions) {
    struct Case {
        const char* text;
        Value::VALUE_TYPE_T type;
        VEXO::RESULT result;
        const char* shown;  // GetAsAscii of the value made
    };
    const Case cases[] = {
        {"YES", Value::RES_VAL_BOOL, VEXO::RES_OK, "true"},
        {"maybe", Value::RES_VAL_BOOL, VEXO::RES_OK, "false"},
        {"0x1F", Value::RES_VAL_INT32, VEXO::RES_OK, "31"},
        {"-5", Value::RES_VAL_INT32, VEXO::RES_OK, "-5"},
        {"12abc", Value::RES_VAL_INT32, VEXO::ERR_BAD_DATA, "0"},
        {"99999999999", Value::RES_VAL_INT32, VEXO::ERR_BAD_DATA, "0"},
        {"2.5", Value::RES_VAL_DOUBLE, VEXO::RES_OK, "2.5"},
        {"x", Value::RES_VAL_DOUBLE, VEXO::ERR_BAD_DATA, "0"},
        {"free text", Value::RES_VAL_ASCII, VEXO::RES_OK, "free text"},
        {"0x01 0x02 0xff", Value::RES_VAL_TRANSPARENT, VEXO::RES_OK, "0x01 0x02 0xff"},
        {"0x01 zz", Value::RES_VAL_TRANSPARENT, VEXO::ERR_BAD_DATA, ""},
    };
    for (const Case& c : cases) {
        const auto [result, value] = VEXO::CharArrayToResourceValue(c.text, c.type);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_STREQ(value.GetAsAscii().AsChar(), c.shown) << c.text;
    }
    EXPECT_STREQ(VEXO::CharArrayToResourceValue("w", Value::RES_VAL_UNICODE).second.GetUnicode(), L"w");
}

TEST(CResourceValueTest, ValueSetKeepsCopiesInOrder) {
    VEXO::CResourceValueSet set;
    set.AddVal(Value(1));
    set.AddVal(Value("two"));
    EXPECT_EQ(set.GetValueCount(), 2U);
    Value out;
    ASSERT_EQ(set.GetValueByIndex(1, out), VEXO::RES_OK);
    EXPECT_STREQ(out.GetAscii(), "two");
    EXPECT_EQ(set.GetValueByIndex(2, out), VEXO::ERR_BAD_PARAMETER);
}

TEST(CResourceValueTest, Utf16RoundTrip) {
    Value value(Value::RES_VAL_UNICODE);
    const std::uint16_t text[] = {0x0041, 0xD83D, 0xDE00, 0};
    ASSERT_EQ(value.SetUTF16(text), VEXO::RES_OK);
    EXPECT_EQ(value.GetLength(), 2U);
    std::uint16_t back[8] = {};
    ASSERT_EQ(value.GetUTF16(back, 8), VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(back, text, sizeof text), 0);
    EXPECT_EQ(value.GetUTF16(back, 2), VEXO::ERR_BAD_DATA);  // three units and a terminator do not fit
}

TEST(CResourceValueTest, FailedCopyLeavesTheTargetWhole) {
    // A block claiming more bytes than any copy may hold: copying it fails before a byte is read.
    static const char kBytes[4] = {1, 2, 3, 4};
    const Value huge(kBytes, 0xFFFFFFFFU, Value::COPY_REFERENCE, Value::HINT_NONE);
    Value target(7, 0, 10);
    EXPECT_THROW(target = huge, std::bad_alloc);
    EXPECT_EQ(target.Type(), Value::RES_VAL_INT32);
    EXPECT_EQ(target.GetInt(), 7);
    int minimum = 0;
    int maximum = 0;
    EXPECT_EQ(target.GetLimits(minimum, maximum), VEXO::RES_OK);
    EXPECT_EQ(maximum, 10);
    EXPECT_EQ(target.Set(huge, true), VEXO::ERR_OUT_OF_MEMORY);
    EXPECT_EQ(target.GetInt(), 7);

    Value block("abc", 3, Value::COPY_OWN, Value::HINT_NONE, 2);
    EXPECT_THROW(block = huge, std::bad_alloc);
    EXPECT_EQ(block.GetSize(), 3U);
    EXPECT_EQ(block.GetRevision(), 2U);
}
