#include <qvz/calibration_data_parser.h>

#include <qvz/stream_read.h>

#include <morva/strings.h>

#include <fmt/format.h>
#include <zlib.h>

#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace morva::qvz {

namespace {

constexpr std::string_view kTrailerPrefix = "# CRC32 ";
// The blanks that end a word for the standard extraction in the classic locale.
constexpr std::string_view kBlanks = " \t\n\v\f\r";

struct Word {
    std::string_view text;
    std::size_t end = 0;  // position just after the word
};

Word nextWord(std::string_view line, std::size_t from) {
    const auto start = line.find_first_not_of(kBlanks, from);
    if (start == std::string_view::npos) {
        return {{}, line.size()};
    }
    const auto end = std::min(line.find_first_of(kBlanks, start), line.size());
    return {line.substr(start, end - start), end};
}

std::string_view withoutTrailingCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// The number formats must not follow whatever global locale the host application has set.
template <typename T>
std::optional<T> readValue(std::string_view rest) {
    std::istringstream in{std::string(rest)};
    in.imbue(std::locale::classic());
    return read<T>(in);
}

// The characters between the opening quote (one blank after the type word) and the closing quote, which
// is taken to be the last character of the line before an optional CR.
std::string quotedText(std::string_view line, std::size_t typeEnd) {
    const std::size_t start = typeEnd + 2;
    if (start > line.size()) {
        throw std::out_of_range(
            fmt::format("Calibration text row of {} characters is too short for its value", line.size()));
    }
    const auto body = withoutTrailingCr(line);
    if (body.size() <= start) {
        return {};
    }
    return std::string(body.substr(start, body.size() - 1 - start));
}

CalibValue valueOf(std::optional<double> value) {
    return value ? CalibValue(*value) : CalibValue();
}

}  // namespace

CalibrationDataParser::CalibrationDataParser(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, end - start);
        if (!startsWith(line, kTrailerPrefix)) {
            rows_.push_back(parseRow(line));
        }
        start = end + 1;
    }
}

CalibrationDataParser::CalibrationDataParser(span<const std::uint8_t> bytes)
    : CalibrationDataParser(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}

CalibRow CalibrationDataParser::parseRow(std::string_view line) {
    const auto name = nextWord(line, 0);
    const auto type = nextWord(line, name.end);
    const auto rest = line.substr(type.end);
    CalibRow row{std::string(name.text), {}};
    if (type.text == "double") {
        row.value = valueOf(readValue<double>(rest));
    } else if (type.text == "text") {
        row.value = quotedText(line, type.end);
    } else if (type.text == "bool") {
        if (const auto word = readValue<std::string>(rest)) {
            row.value = *word == "true";
        }
    } else if (type.text == "int32") {
        if (const auto number = readValue<std::int32_t>(rest)) {
            row.value = *number;
        }
    } else {
        row.name = std::string(withoutTrailingCr(line));
    }
    return row;
}

const CalibRow* CalibrationDataParser::getRow(std::string_view name) const noexcept {
    for (const auto& row : rows_) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

CalibRow* CalibrationDataParser::getRow(std::string_view name) noexcept {
    return const_cast<CalibRow*>(std::as_const(*this).getRow(name));
}

const CalibValue* CalibrationDataParser::getRowValue(std::string_view name) const noexcept {
    const auto* row = getRow(name);
    return row ? &row->value : nullptr;
}

void CalibrationDataParser::setRow(std::string_view name, CalibValue value) {
    if (auto* row = getRow(name)) {
        row->value = std::move(value);
    } else {
        rows_.push_back({std::string(name), std::move(value)});
    }
}

void CalibrationDataParser::setRow(std::string_view name, std::string text) {
    setRow(name, CalibValue(std::in_place_index<2>, std::move(text)));
}

void CalibrationDataParser::setRow(std::string_view name, const char* text) {
    setRow(name, std::string(text));
}

void CalibrationDataParser::setRow(std::string_view name, double value) {
    setRow(name, CalibValue(std::in_place_index<1>, value));
}

void CalibrationDataParser::setRow(std::string_view name, int value) {
    setRow(name, CalibValue(std::in_place_index<4>, value));
}

void CalibrationDataParser::setRow(std::string_view name, bool value) {
    setRow(name, CalibValue(std::in_place_index<3>, value));
}

void CalibrationDataParser::insertFrom(const CalibrationDataParser& other) {
    if (&other == this) {
        // Merging into itself must not walk a list that setRow may change underneath.
        const auto copy = other;
        insertFrom(copy);
        return;
    }
    // setRow row by row scans the whole list for every name: merging two files of some ten thousand rows
    // took seconds. The first row of each name is found through a map instead, with the same outcome.
    std::unordered_map<std::string, std::size_t> firstRow;
    firstRow.reserve(rows_.size() + other.rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        firstRow.try_emplace(rows_[i].name, i);
    }
    for (const auto& row : other.rows_) {
        const auto [at, added] = firstRow.try_emplace(row.name, rows_.size());
        if (added) {
            rows_.push_back(row);
        } else {
            rows_[at->second].value = row.value;
        }
    }
}

std::string CalibrationDataParser::print() const {
    std::string text;
    for (const auto& row : rows_) {
        text += qvz::print(row);
        text += "\r\n";
    }
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size());
    text += fmt::format("{}{:x}\r\n", kTrailerPrefix, crc);
    return text;
}

std::string print(const CalibRow& row) {
    struct Suffix {
        std::string operator()(std::monostate) const { return {}; }
        // Eight significant digits in general notation, as a stream with precision 8 writes them.
        std::string operator()(double value) const { return fmt::format(" double {:.8g}", value); }
        std::string operator()(const std::string& text) const { return fmt::format(" text \"{}\"", text); }
        std::string operator()(bool value) const { return value ? " bool true" : " bool false"; }
        std::string operator()(std::int32_t value) const { return fmt::format(" int32 {}", value); }
    };
    return row.name + std::visit(Suffix{}, row.value);
}

}  // namespace morva::qvz
