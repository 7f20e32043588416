#include <vexo/failure_log.h>
#include <vexo/platform/result_text.h>
#include <vexo/platform/syslog.h>
#include <vexo/result_codes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <tkv_testing/log_capture.h>

namespace {

using tkv_test::LogCapture;

struct CodeText {
    std::uint32_t code;
    const char* text;
};

// Every row of the table, in its order.
constexpr CodeText kRows[] = {
    {0x64000001, "undefined error"},
    {0x64010000, "i/o error"},
    {0x64010001, "already opened"},
    {0x64010002, "already closed"},
    {0x64010003, "can't open file"},
    {0x64010004, "can't open file for reading"},
    {0x64010005, "can't open file for writing"},
    {0x64010009, "can't write file"},
    {0x6401000A, "can't read file"},
    {0x6401000D, "can't write socket"},
    {0x6401000E, "can't read socket"},
    {0x6401000F, "file truncated"},
    {0x64011000, "JPEG lib error"},
    {0x64012000, "SQL lib error"},
    {0x64030000, "illegal mode"},
    {0x64040000, "out of memory"},
    {0x64040001, "no disk space"},
    {0x64040002, "cannot get handle"},
    {0x64060000, "unsupported"},
    {0x64060001, "unsupported version"},
    {0x64060002, "unsupported type"},
    {0x64060003, "unsupported feature"},
    {0x64070000, "bad data"},
    {0x64070001, "bad parameter"},
    {0x64070002, "bad pointer"},
    {0x64070003, "out of range"},
    {0x64070004, "bad offset"},
    {0x64070005, "bad token"},
    {0x64070006, "bad header"},
    {0x64070007, "can't compress"},
    {0x64070008, "can't decompress"},
    {0x64070009, "bad checksum"},
    {0x6407000A, "uncalibrated"},
    {0x64080000, "timeout"},
    {0x64090000, "in wrong state"},
    {0x64090001, "undefined state"},
    {0x64090002, "operation not completed"},
    {0x64090003, "uninitialized"},
    {0x64090004, "execution failed"},
    {0x640B0000, "duplicate not accepted"},
    {0x640B0001, "duplicated filename"},
    {0x640B0002, "no change"},
    {0x640C0000, "permission denied"},
    {0x640F0000, "interrupted"},
    {0x640D0000, "not found"},
    {0x640D0001, "file not found"},
    {0x640D0002, "lookup failed"},
    {0xAB010001, "resource not open"},
    {0xAB010002, "resource not closed"},
    {0xAB010003, "wrong resource type"},
    {0xAB010004, "resource not in tree"},
    {0xAB010005, "resource not unique"},
    {0xAB010006, "duplicate resource subscribers"},
    {0xAB010007, "no such resource subscription"},
    {0xAB010008, "no resource matches key"},
    {0xA0, "path not found"},
    {0xA1, "unsupported"},
    {0xA2, "unsupported"},
    {0xA3, "unsupported"},
    {0xA4, "unsupported"},
    {0xA5, "operation failed"},
    {0xA6, "opcode not found"},
    {0xA7, "unknown type"},
    {0xA8, "type mismatch"},
    {0xA9, "wrong indata size"},
    {0xAA, "permisson denied"},
    {0xAB, "authentication failed"},
    {0xAC, "session failed"},
    {0xAD, "name not unique"},
    {0x01, "undefined error"},
};

TEST(PlatformResultTexts, EveryRowHasItsExactText) {
    static_assert(std::size(kRows) == 70);
    for (const auto& row : kRows) {
        const char* text = nullptr;
        EXPECT_EQ(res_interpret_errcode(row.code, &text), VEXO::RES_OK) << std::hex << row.code;
        EXPECT_STREQ(text, row.text) << std::hex << row.code;
        EXPECT_STREQ(VEXO::ResultText(row.code), row.text) << std::hex << row.code;
    }
}

TEST(PlatformResultTexts, FamilyRowsAnswerOnlyForTheirOwnFamily) {
    const CodeText familyCases[] = {
        {0x64070055, "bad data"},       {0x64070123, "bad data"},      {0x64010FFF, "i/o error"},
        {0x64011234, "JPEG lib error"}, {0x64012001, "SQL lib error"}, {0x640C0007, "permission denied"},
        {0x640D0FFF, "not found"},      {0x640F0001, "interrupted"},   {0x64080010, "timeout"},
        {0x64060009, "unsupported"},
    };
    for (const auto& row : familyCases) {
        const char* text = nullptr;
        EXPECT_EQ(res_interpret_errcode(row.code, &text), VEXO::RES_OK) << std::hex << row.code;
        EXPECT_STREQ(text, row.text) << std::hex << row.code;
    }
    // No row and no family row: the masked code must itself be a family row.
    const std::uint32_t unknownCodes[] = {0,          0x64071000, 0x640B0005, 0x64030001, 0x64040005,
                                          0x64090005, 0xAB010009, 0xA00,      0x02,       0xFFFFFFFF};
    for (const auto code : unknownCodes) {
        const char* text = "untouched";
        EXPECT_EQ(res_interpret_errcode(code, &text), VEXO::ERR_NOT_FOUND) << std::hex << code;
        EXPECT_STREQ(text, "untouched");
        EXPECT_STREQ(VEXO::ResultText(code), VEXO::kUnknownResultText) << std::hex << code;
    }
    EXPECT_EQ(res_interpret_errcode(0x64070000, nullptr), VEXO::ERR_BAD_POINTER);
}

VEXO::RESULT FailingOperation(int count) {
    return VEXO_FAIL(VEXO::ERR_OUT_OF_RANGE, "count %d too large", count);
}

TEST(PlatformFailureLog, WritesSignatureTextAndCodeAtErrorLevel) {
    LogCapture capture(morva::LogLevel::error);
    EXPECT_EQ(FailingOperation(7), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(VEXO::LogFailure("int Foo::Bar()", 0x12345678, "plain"), 0x12345678u);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, morva::LogLevel::error);
    EXPECT_TRUE(
        lines[0].text.ends_with("::FailingOperation(int): count 7 too large (0x64070003 out of range)"))
        << lines[0].text;
    EXPECT_TRUE(lines[1].text.ends_with("int Foo::Bar(): plain (0x12345678 unknown result code)"))
        << lines[1].text;
}

TEST(PlatformFailureLog, NothingIsWrittenWhenTheLevelIsOff) {
    LogCapture capture(morva::LogLevel::off);
    EXPECT_EQ(FailingOperation(1), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(PlatformSysLog, PrintFMapsLevelsOntoTheSdkLogger) {
    LogCapture capture(morva::LogLevel::trace);
    for (unsigned level = 0; level <= 8; ++level) {
        VEXO::SysLogExt::PrintF(level, "line %u\n", level);
    }
    const auto lines = capture.Lines();
    const morva::LogLevel expected[] = {
        morva::LogLevel::error, morva::LogLevel::error, morva::LogLevel::error, morva::LogLevel::warn,
        morva::LogLevel::info,  morva::LogLevel::debug, morva::LogLevel::debug};
    ASSERT_EQ(lines.size(), std::size(expected));  // levels 7 and 8 are dropped
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i]) << i;
        EXPECT_TRUE(lines[i].text.ends_with("] line " + std::to_string(i))) << lines[i].text;
    }
}

TEST(PlatformSysLog, PrintFRespectsTheSdkLevel) {
    LogCapture capture(morva::LogLevel::warn);
    VEXO::SysLogExt::PrintF(4, "info line");
    VEXO::SysLogExt::PrintF(3, "warning line");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text.ends_with("warning line"));
}

TEST(PlatformSysLog, ResultFChoosesTheLevelFromTheResult) {
    struct Case {
        VEXO::RESULT result;
        unsigned limit;
        bool written;
        morva::LogLevel level;
    };
    const Case cases[] = {
        {0, 5, true, morva::LogLevel::debug},
        {0, 4, false, morva::LogLevel::off},  // successes only at limit 5 or more
        {0xB0000001, 4, true, morva::LogLevel::info},
        {0xB0000001, 3, false, morva::LogLevel::off},
        {VEXO::ERR_BAD_DATA, 4, true, morva::LogLevel::error},
        {VEXO::ERR_BAD_DATA, 2, true, morva::LogLevel::error},
        {VEXO::ERR_BAD_DATA, 1, false, morva::LogLevel::off},
    };
    for (const auto& c : cases) {
        LogCapture capture(morva::LogLevel::trace);
        VEXO::SysLogExt::ResultF(c.result, c.limit, "step %s", "x");
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), c.written ? 1u : 0u) << std::hex << c.result << " limit " << c.limit;
        if (c.written) {
            EXPECT_EQ(lines[0].level, c.level);
        }
    }
    LogCapture capture(morva::LogLevel::trace);
    VEXO::SysLogExt::ResultF(VEXO::ERR_BAD_DATA, 4, "reading %s", "a.txt");
    VEXO::SysLogExt::ResultF(0x65000000, 4, "odd");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].text.ends_with("] reading a.txt (0x64070000 bad data)")) << lines[0].text;
    EXPECT_TRUE(lines[1].text.ends_with("] odd (0x65000000)")) << lines[1].text;
}

}  // namespace
