#include <formats/alpha/errors.h>

#include <morva/socket.h>
#include <vexo/result_codes.h>

#include <array>
#include <string>

namespace morva::formats::alpha {

namespace {

// What a remote camera answers for a resource it does not have: the feature is not there.
constexpr std::uint32_t remoteNotSupported = VEXO::ERR_RES_NOT_IN_TREE;
constexpr int storedRemoteNotSupported = static_cast<int>(0x7FFFFFFFu - remoteNotSupported);

struct Equivalence {
    std::uint32_t code;
    std::errc condition;
};

constexpr std::array<Equivalence, 12> equivalences{{
    {0x64010000, std::errc::io_error},
    {0x64040000, std::errc::not_enough_memory},
    {0x64040001, std::errc::no_space_on_device},
    {0x64070001, std::errc::invalid_argument},
    {0x64070002, std::errc::bad_address},
    {0x64070003, std::errc::result_out_of_range},
    {0x64080000, std::errc::timed_out},
    {0x64090002, std::errc::operation_in_progress},
    {0x640C0000, std::errc::permission_denied},
    {0x640D0001, std::errc::no_such_file_or_directory},
    {0x640F0000, std::errc::interrupted},
    {remoteNotSupported, std::errc::operation_not_supported},
}};

// The library's text of a code, or null when its table has none.
const char* libraryText(std::uint32_t code) noexcept {
    const char* text = nullptr;
    if (res_interpret_errcode(code, &text) != 0) {
        return nullptr;
    }
    return text;
}

class InternalCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "VEXO internal"; }

    std::string message(int value) const override {
        if (value == storedRemoteNotSupported) {
            return "Camera does not support this feature.";
        }
        const char* text = libraryText(libraryCode(value));
        return text != nullptr ? text : "Unknown remote error.";
    }

    bool equivalent(int value, const std::error_condition& condition) const noexcept override {
        if (condition.category() != std::generic_category()) {
            return false;
        }
        const std::uint32_t code = libraryCode(value);
        for (const Equivalence& row : equivalences) {
            if (row.code == code) {
                return condition.value() == static_cast<int>(row.condition);
            }
        }
        return false;
    }
};

}  // namespace

const std::error_category& error_category() noexcept {
    static const InternalCategory category;
    return category;
}

std::error_code make_error_code(std::uint32_t code) noexcept {
    if (code == 0) {
        return {};
    }
    const auto value = static_cast<int>(code);
    return {value < 0 ? static_cast<int>(0x7FFFFFFFu - code) : value, error_category()};
}

std::error_code make_network_error_code(std::uint32_t code) {
    if (code == VEXO::ERR_CANT_WRITE_SOCKET || code == VEXO::ERR_CANT_READ_SOCKET || code == 0xFFFFFFFF) {
        if (const std::error_code socketError = getLastSocketError()) {
            return socketError;
        }
        return make_error_code(code);
    }
    if (libraryText(code) == nullptr && static_cast<int>(code) < 0) {
        // The code holds a negated operating-system error number.
        return makeSocketError(static_cast<int>(0u - code));
    }
    return make_error_code(code);
}

}  // namespace morva::formats::alpha
