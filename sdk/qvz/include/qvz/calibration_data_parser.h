#pragma once
// Camera calibration text: one "name type value" row per line, read into an ordered list of rows,
// looked up and changed by name, and printed back with a CRC-32 trailer line.

#include <morva/span.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morva::qvz {

// The alternative index is part of the interface: 0 none, 1 double, 2 text, 3 bool, 4 int32.
using CalibValue = std::variant<std::monostate, double, std::string, bool, std::int32_t>;

struct CalibRow {
    // The row's key; for a line without a known type word, the whole line (less one trailing CR).
    std::string name;
    CalibValue value;

    friend bool operator==(const CalibRow&, const CalibRow&) = default;
};

// One row as a line of text without line end; a row without value prints as its bare name.
std::string print(const CalibRow& row);

class CalibrationDataParser {
public:
    CalibrationDataParser() = default;
    // Throws std::out_of_range when a text row is too short to hold its opening quote.
    explicit CalibrationDataParser(std::string_view text);
    explicit CalibrationDataParser(span<const std::uint8_t> bytes);

    // One line without its LF. Throws std::out_of_range like the constructors.
    static CalibRow parseRow(std::string_view line);

    // The first row of that exact name, or null.
    const CalibRow* getRow(std::string_view name) const noexcept;
    CalibRow* getRow(std::string_view name) noexcept;
    const CalibValue* getRowValue(std::string_view name) const noexcept;

    // Replaces the value of the first row of that name in place, or appends a new row.
    void setRow(std::string_view name, CalibValue value);
    void setRow(std::string_view name, std::string text);
    // Keeps a literal a text: without it, a pointer would convert to bool.
    void setRow(std::string_view name, const char* text);
    void setRow(std::string_view name, double value);
    void setRow(std::string_view name, int value);
    void setRow(std::string_view name, bool value);

    // setRow for every row of the other parser in its order, value-less rows included.
    void insertFrom(const CalibrationDataParser& other);

    // Every row and CR LF, then "# CRC32 <lower-case hex of the rows' CRC-32>" and CR LF.
    std::string print() const;

    const std::vector<CalibRow>& rows() const noexcept { return rows_; }

private:
    std::vector<CalibRow> rows_;
};

}  // namespace morva::qvz
