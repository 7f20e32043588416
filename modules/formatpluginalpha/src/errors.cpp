#include <formats/errors.h>

#include <array>
#include <string>

namespace morva::formats {

namespace {

struct ErrcRow {
    const char* text;
    int condition;  // generic condition the code is equivalent to, 0 for none
};

// Indexed by value - 1.
constexpr std::array<ErrcRow, 4> rows{{
    {"The file does not have any frames", 0},
    {"Invalid file format", static_cast<int>(std::errc::operation_not_supported)},
    {"Invalid pixel format", static_cast<int>(std::errc::operation_not_supported)},
    {"Invalid pixel data", 0},
}};

const ErrcRow* findRow(int code) noexcept {
    if (code < 1 || code > static_cast<int>(rows.size())) {
        return nullptr;
    }
    return &rows[static_cast<std::size_t>(code - 1)];
}

class FormatCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "VEXO format"; }

    std::string message(int code) const override {
        const ErrcRow* row = findRow(code);
        return row != nullptr ? row->text : "unknown format error";
    }

    bool equivalent(int code, const std::error_condition& condition) const noexcept override {
        const ErrcRow* row = findRow(code);
        return row != nullptr && row->condition != 0 && condition.category() == std::generic_category() &&
               condition.value() == row->condition;
    }
};

}  // namespace

const std::error_category& error_category() noexcept {
    static const FormatCategory category;
    return category;
}

std::error_code make_error_code(errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

std::error_condition make_error_condition(errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

}  // namespace morva::formats
