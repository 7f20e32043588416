#include <qvz/calibration_data_parser.h>

#include <gtest/gtest.h>

#include <zlib.h>
#include <ostream>

#include <fmt/format.h>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace morva::qvz {
namespace {

std::string trailerFor(std::string_view rows) {
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(rows.data()), rows.size());
    return fmt::format("# CRC32 {:x}\r\n", crc);
}

struct RowCase {
    const char* line;
    CalibRow expected;
};

void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.line;
}

class ParseRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(ParseRowTest, ReadsNameAndValue) {
    const auto& param = GetParam();
    EXPECT_EQ(CalibrationDataParser::parseRow(param.line), param.expected) << '"' << param.line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseRowTest,
    testing::Values(
        // Good rows of every type, with and without the CR of a CR LF text.
        RowCase{"a double 1.5", {"a", 1.5}}, RowCase{"a double 1.5\r", {"a", 1.5}},
        RowCase{"a double -2.5e3 trailing", {"a", -2500.0}},
        RowCase{"t text \"x y\"", {"t", std::string("x y")}},
        RowCase{"t text \"x y\"\r", {"t", std::string("x y")}},
        RowCase{"t text \"say \"hi\"\"", {"t", std::string("say \"hi\"")}},
        RowCase{"t text \"\"", {"t", std::string()}}, RowCase{"t text \"", {"t", std::string()}},
        RowCase{"t text \"\r", {"t", std::string()}}, RowCase{"b bool true", {"b", true}},
        RowCase{"b bool true\r", {"b", true}}, RowCase{"b bool false", {"b", false}},
        RowCase{"i int32 42", {"i", 42}}, RowCase{"i int32 -7\r", {"i", -7}},
        RowCase{"i int32 -2147483648", {"i", INT32_MIN}},
        // Words that do not read as the type: the name stays, the value is empty or false.
        RowCase{"a double abc", {"a", {}}}, RowCase{"a double 1e999", {"a", {}}},
        RowCase{"a double", {"a", {}}}, RowCase{"b bool TRUE", {"b", false}},
        RowCase{"b bool yes", {"b", false}}, RowCase{"b bool", {"b", {}}}, RowCase{"b bool \r", {"b", {}}},
        RowCase{"i int32 x", {"i", {}}}, RowCase{"i int32 2147483648", {"i", {}}},
        // Lines without a known type word keep the whole line (less one CR) as their name.
        RowCase{"# a comment", {"# a comment", {}}}, RowCase{"# a comment\r", {"# a comment", {}}},
        RowCase{"", {"", {}}}, RowCase{"\r", {"", {}}}, RowCase{"x float 1", {"x float 1", {}}},
        RowCase{"x Double 1", {"x Double 1", {}}}, RowCase{"lonely", {"lonely", {}}},
        RowCase{"x\r\r", {"x\r", {}}},
        // A comment whose second word is a type word is a typed row.
        RowCase{"# double 3", {"#", 3.0}},
        // Extra blanks before the name or the type do not shift a text value.
        RowCase{"  t  text \"v w\"", {"t", std::string("v w")}}));

TEST(CalibrationDataParser, TextRowTooShortForItsQuoteThrows) {
    for (const char* line : {"t text", "t text\r", "t text "}) {
        EXPECT_THROW(CalibrationDataParser::parseRow(line), std::out_of_range) << line;
    }
    EXPECT_THROW(CalibrationDataParser("a double 1\r\nt text\r\n"), std::out_of_range);
}

TEST(CalibrationDataParser, SplitsAtLineFeedsAndSkipsTrailersAnywhere) {
    const CalibrationDataParser crlf("a double 1.5\r\n# CRC32 0\r\nb int32 2\r\nlast bool true");
    const CalibrationDataParser lf("a double 1.5\n# CRC32 ffff\nb int32 2\nlast bool true\n");
    const std::vector<CalibRow> expected{{"a", 1.5}, {"b", 2}, {"last", true}};
    EXPECT_EQ(crlf.rows(), expected);
    EXPECT_EQ(lf.rows(), expected);

    EXPECT_TRUE(CalibrationDataParser("").rows().empty());
    EXPECT_EQ(CalibrationDataParser("\n").rows(), (std::vector<CalibRow>{{"", {}}}));
    // "# CRC32" without its blank is an ordinary comment.
    EXPECT_EQ(CalibrationDataParser("# CRC32\n").rows(), (std::vector<CalibRow>{{"# CRC32", {}}}));
}

TEST(CalibrationDataParser, BytesReadLikeText) {
    const std::string text = "a double 273.15\r\nt text \"x\"\r\n";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(CalibrationDataParser(bytes).rows(), CalibrationDataParser(text).rows());
    EXPECT_TRUE(CalibrationDataParser(span<const std::uint8_t>()).rows().empty());
}

TEST(CalibrationDataParser, DuplicateNamesKeptAndFirstOneWins) {
    CalibrationDataParser parser("a double 1.5\na double 2.5\n");
    ASSERT_EQ(parser.rows().size(), 2U);
    ASSERT_NE(parser.getRowValue("a"), nullptr);
    EXPECT_EQ(*parser.getRowValue("a"), CalibValue(1.5));
    EXPECT_EQ(parser.getRowValue("b"), nullptr);
    EXPECT_EQ(parser.getRowValue("A"), nullptr);

    parser.setRow("a", 3.0);
    EXPECT_EQ(parser.rows(), (std::vector<CalibRow>{{"a", 3.0}, {"a", 2.5}}));
}

TEST(CalibrationDataParser, SetRowReplacesInPlaceOrAppends) {
    CalibrationDataParser parser("a double 1.5\nb int32 1\n");
    parser.setRow("a", true);
    parser.setRow("c", "literal");
    parser.setRow("d", std::string("text"));
    parser.setRow("e", 7);
    parser.setRow("b", CalibValue());
    EXPECT_EQ(
        parser.rows(),
        (std::vector<CalibRow>{
            {"a", true}, {"b", {}}, {"c", std::string("literal")}, {"d", std::string("text")}, {"e", 7}}));
    EXPECT_EQ(parser.getRowValue("c")->index(), 2U);
    EXPECT_EQ(parser.getRowValue("e")->index(), 4U);
    parser.getRow("e")->value = 8;
    EXPECT_EQ(*parser.getRowValue("e"), CalibValue(8));
}

TEST(CalibrationDataParser, InsertFromOverridesByNameAndAppendsNewRows) {
    CalibrationDataParser base("a double 1\nb int32 2\n# base\n");
    const CalibrationDataParser later("b int32 20\nc bool true\na\n# later\n");
    base.insertFrom(later);
    EXPECT_EQ(base.rows(),
              (std::vector<CalibRow>{{"a", {}}, {"b", 20}, {"# base", {}}, {"c", true}, {"# later", {}}}));

    const auto before = base.rows();
    base.insertFrom(base);
    EXPECT_EQ(base.rows(), before);

    // Names repeated on either side: the first row of a name takes every later value, a new name is
    // appended once.
    CalibrationDataParser repeated("a double 1\na double 2\n");
    repeated.insertFrom(CalibrationDataParser("n int32 1\na double 3\nn int32 2\nn\n"));
    EXPECT_EQ(repeated.rows(), (std::vector<CalibRow>{{"a", 3.0}, {"a", 2.0}, {"n", {}}}));
}

TEST(CalibrationDataParser, PrintsRowsAndTheCrcOfThem) {
    EXPECT_EQ(CalibrationDataParser().print(), "# CRC32 0\r\n");

    // Comments and blank lines come back unchanged; a wrong trailer is replaced by the right one.
    const std::string rows =
        "# header line\r\n\r\na double 1.5\r\nt text \"x y\"\r\nb bool false\r\ni int32 -3\r\n";
    const CalibrationDataParser parser(rows + "# CRC32 deadbeef\r\n");
    EXPECT_EQ(parser.print(), rows + trailerFor(rows));

    // The same text with bare LF prints with CR LF.
    const CalibrationDataParser lf("# header line\n\na double 1.5\nt text \"x y\"\nb bool false\ni int32 -3");
    EXPECT_EQ(lf.print(), rows + trailerFor(rows));
}

TEST(CalibrationDataParser, PrintedTextReadsBackToTheSameRows) {
    CalibrationDataParser parser;
    parser.setRow(".calib.ccase.0.TMax", 393.15);
    parser.setRow(".calib.ccase.0.name", "range 0 \"high\"");
    parser.setRow(".calib.flag", false);
    parser.setRow(".calib.count", INT32_MAX);
    parser.setRow("# note", CalibValue());
    const CalibrationDataParser reread(parser.print());
    EXPECT_EQ(reread.rows(), parser.rows());
    EXPECT_EQ(reread.print(), parser.print());
}

TEST(CalibrationDataParser, PrintsOneRowPerType) {
    const std::vector<std::pair<CalibRow, std::string>> cases{
        {{"t", 273.15}, "t double 273.15"},
        {{"t", 1.0 / 3.0}, "t double 0.33333333"},
        {{"t", std::ldexp(1.0, 40)}, "t double 1.0995116e+12"},
        {{"t", 100.0}, "t double 100"},
        {{"t", -0.000012345678912}, "t double -1.2345679e-05"},
        {{"s", std::string("a \"b\"")}, "s text \"a \"b\"\""},
        {{"b", true}, "b bool true"},
        {{"b", false}, "b bool false"},
        {{"i", -42}, "i int32 -42"},
        {{"# plain line", {}}, "# plain line"},
    };
    for (const auto& [row, line] : cases) {
        EXPECT_EQ(print(row), line);
    }
}

TEST(CalibrationDataParser, LongLinesAndOddBytesNeverBreakTheReader) {
    const std::string longName(1 << 20, 'n');
    const CalibrationDataParser parser(longName + " double 2\n" + longName + "\n" +
                                       std::string("\0x\0 text \"\0\"", 12));
    ASSERT_EQ(parser.rows().size(), 3U);
    EXPECT_EQ(parser.rows()[0], (CalibRow{longName, 2.0}));
    EXPECT_EQ(parser.rows()[1].name, longName);
    EXPECT_EQ(parser.rows()[2], (CalibRow{std::string("\0x\0", 3), std::string("\0", 1)}));
}

}  // namespace
}  // namespace morva::qvz
