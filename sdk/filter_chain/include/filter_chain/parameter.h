#pragma once
// A filter setting as a named value of one of fifteen kinds, with optional bounds, a display label, a
// description and, for enumerations, a table of enumerator names. The bounds are published for callers and
// never enforced here. Every value can be read as every number (without error), as a pointer to its bytes
// and with its size in bytes; a type code, a size and a pointer are enough to copy a value into another
// parameter through setParameter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include <morva/span.h>

namespace morva::filterChain {

// The numeric value of some filter enumeration; which names belong to it is the parameter's business.
enum class ParameterEnum : std::int32_t {};

// The alternative's position is its type code (Parameter::ParameterType): 0 nothing, 1-8 the integers from
// int8 to uint64, 9 bool, 10 float, 11 double, 12 text, 13 enumeration value, 14 byte block.
using ParameterValue = std::variant<std::monostate, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                                    std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, bool, float,
                                    double, std::string, ParameterEnum, std::vector<char>>;

class Parameter {
public:
    enum class ParameterType : std::uint8_t {
        undefined = 0,
        int8 = 1,
        uint8 = 2,
        int16 = 3,
        uint16 = 4,
        int32 = 5,
        uint32 = 6,
        int64 = 7,
        uint64 = 8,
        boolean = 9,
        float32 = 10,
        float64 = 11,
        string = 12,
        enumeration = 13,
        pointer = 14,
    };
    using Enum = ParameterEnum;
    using EnumNames = std::unordered_map<std::string, int>;

    // The value types a typed constructor takes; a character pointer is copied into a text.
    template <typename T>
    static constexpr bool isTypedValue =
        std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
        std::is_same_v<T, unsigned short> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ||
        std::is_same_v<T, long> || std::is_same_v<T, unsigned long> || std::is_same_v<T, bool> ||
        std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
        std::is_same_v<T, std::vector<char>>;

    // Empty name, no value, no bounds, texts or names.
    Parameter() = default;

    // Takes every field as given; nothing is checked or converted.
    Parameter(std::string name, ParameterValue value, std::optional<ParameterValue> minRange = {},
              std::optional<ParameterValue> maxRange = {}, std::string friendlyName = {},
              std::string description = {}, std::optional<EnumNames> enumNames = {});

    template <typename T>
    requires isTypedValue<T> Parameter(std::string name, T value,
                                       std::type_identity_t<std::optional<T>> minRange = {},
                                       std::type_identity_t<std::optional<T>> maxRange = {},
                                       std::string friendlyName = {}, std::string description = {},
                                       std::optional<EnumNames> enumNames = {})
        : Parameter(std::move(name), ParameterValue(std::in_place_type<T>, std::move(value)),
                    wrap(std::move(minRange)), wrap(std::move(maxRange)), std::move(friendlyName),
                    std::move(description), std::move(enumNames)) {}

    // A text copied from a zero-terminated string; a null value or present null bound is a logic error.
    Parameter(std::string name, const char* value, std::optional<const char*> minRange = {},
              std::optional<const char*> maxRange = {}, std::string friendlyName = {},
              std::string description = {}, std::optional<EnumNames> enumNames = {});

    static Parameter fromVariant(std::string name, ParameterValue value,
                                 std::optional<ParameterValue> minRange = {},
                                 std::optional<ParameterValue> maxRange = {}, std::string friendlyName = {},
                                 std::string description = {}, std::optional<EnumNames> enumNames = {});

    // A byte block holding a copy of size bytes (null data only with size 0); no bounds, no names.
    static Parameter fromBlob(std::string name, const void* data, std::size_t size,
                              std::string friendlyName = {}, std::string description = {});
    static Parameter fromBlob(std::string name, Bytes bytes, std::string friendlyName = {},
                              std::string description = {});

    // The enumerator's underlying number as an enumeration value, with the given name table.
    template <typename E>
    requires std::is_enum_v<E>
    static Parameter fromEnum(std::string name, E value, std::string friendlyName = {},
                              std::string description = {}, std::optional<EnumNames> enumNames = {}) {
        return Parameter(
            std::move(name),
            ParameterValue(std::in_place_type<Enum>, static_cast<Enum>(static_cast<std::int32_t>(value))),
            std::nullopt, std::nullopt, std::move(friendlyName), std::move(description),
            std::move(enumNames));
    }

    // Valid while the parameter lives and its name is unchanged.
    const char* getName() const noexcept { return name_.c_str(); }
    std::string getFriendlyName() const { return friendlyName_; }
    std::string getDescription() const { return description_; }
    std::optional<ParameterValue> getMinRange() const { return minRange_; }
    std::optional<ParameterValue> getMaxRange() const { return maxRange_; }
    const ParameterValue& getAsVariant() const noexcept { return value_; }

    ParameterType getType() const noexcept;
    // Bytes of the value: the fixed width of a number, 4 for an enumeration, the length of a text or block.
    std::size_t getSize() const noexcept;

    std::int8_t getAsChar() const noexcept;
    std::uint8_t getAsUnsignedChar() const noexcept;
    std::int16_t getAsShort() const noexcept;
    std::uint16_t getAsUnsignedShort() const noexcept;
    std::int32_t getAsInteger() const noexcept;
    std::uint32_t getAsUnsignedInteger() const noexcept;
    std::int64_t getAsLongInteger() const noexcept;
    std::uint64_t getAsUnsignedLongInteger() const noexcept;
    bool getAsBoolean() const noexcept;
    float getAsFloat() const noexcept;
    double getAsDouble() const noexcept;
    Enum getAsEnum() const noexcept;
    // The characters of a text; null for every other kind (numbers are never formatted).
    const char* getAsString() const noexcept;
    // The value's bytes in host order: inside the parameter for fixed kinds, null for nothing and for an
    // empty block.
    const void* getAsPointer() const noexcept;

    // The value's bytes as elements of T; throws std::invalid_argument when the size does not divide.
    template <typename T>
    span<const T> getAsSpan() const {
        const std::size_t size = getSize();
        if (size % sizeof(T) != 0) {
            throw std::invalid_argument("Parameter::getAsSpan: invalid template type");
        }
        return {static_cast<const T*>(getAsPointer()), size / sizeof(T)};
    }

    // Only for enumeration values with a name table (std::invalid_argument otherwise). Names are exact.
    std::string getEnumNameByValue(int value) const;
    int getEnumValueByName(const std::string& name) const;
    std::vector<std::string> getEnumNames() const;
    // Refuses a value that is not an enumeration; a missing table gives the empty optional.
    std::optional<EnumNames> getEnums() const;

    void setName(std::string name) noexcept { name_ = std::move(name); }
    // Any kind; bounds, texts and names stay as they are.
    void setValue(ParameterValue value) noexcept { value_ = std::move(value); }
    // Stores the value of the given type from raw bytes, then the name. Fixed kinds read their own width
    // and ignore size; a text or block takes size bytes. Throws std::invalid_argument for null data or the
    // type codes 0 and above 14 (logged), std::length_error for a negative size; nothing changes then.
    void setParameter(std::string name, ParameterType type, int size, const void* data);
    void setParameter(std::string name, Bytes bytes);

private:
    template <typename T>
    static std::optional<ParameterValue> wrap(std::optional<T> bound) {
        if (!bound) {
            return std::nullopt;
        }
        return ParameterValue(std::in_place_type<T>, std::move(*bound));
    }

    void requireEnumNames() const;

    std::string name_;
    ParameterValue value_;
    std::optional<ParameterValue> minRange_;
    std::optional<ParameterValue> maxRange_;
    std::string friendlyName_;
    std::string description_;
    std::optional<EnumNames> enumNames_;
};

// The value conversions of Parameter, over a bare value. getAs never fails: nothing, texts and blocks read
// as 0; integers wrap to the target's width; floating values truncate toward zero and saturate at the
// target's limits (NaN reads 0 as an integer, true as a bool); a boolean target is true for any non-zero.
template <typename T>
concept ParameterNumber = std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
    std::is_same_v<T, unsigned int> || std::is_same_v<T, long> || std::is_same_v<T, unsigned long> ||
    std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <ParameterNumber T>
T getAs(const ParameterValue& value) noexcept;

std::int8_t getAsChar(const ParameterValue& value) noexcept;
std::uint8_t getAsUnsignedChar(const ParameterValue& value) noexcept;
std::int16_t getAsShort(const ParameterValue& value) noexcept;
std::uint16_t getAsUnsignedShort(const ParameterValue& value) noexcept;
std::int32_t getAsInteger(const ParameterValue& value) noexcept;
std::uint32_t getAsUnsignedInteger(const ParameterValue& value) noexcept;
std::int64_t getAsLongInteger(const ParameterValue& value) noexcept;
std::uint64_t getAsUnsignedLongInteger(const ParameterValue& value) noexcept;
bool getAsBoolean(const ParameterValue& value) noexcept;
float getAsFloat(const ParameterValue& value) noexcept;
double getAsDouble(const ParameterValue& value) noexcept;
Parameter::Enum getAsEnum(const ParameterValue& value) noexcept;
const char* getAsString(const ParameterValue& value) noexcept;
const void* getAsPointer(const ParameterValue& value) noexcept;
Parameter::ParameterType getType(const ParameterValue& value) noexcept;
std::size_t getSize(const ParameterValue& value) noexcept;

// "Parameter::ParameterType::<name>", or "Unknown parameter type <code>" above 14.
std::ostream& operator<<(std::ostream& stream, Parameter::ParameterType type);

}  // namespace morva::filterChain

// Log lines write a type as its code in decimal, whatever the placeholder's options.
template <>
struct fmt::formatter<morva::filterChain::Parameter::ParameterType> {
    constexpr auto parse(fmt::format_parse_context& context) {
        auto it = context.begin();
        while (it != context.end() && *it != '}') {
            ++it;
        }
        return it;
    }
    template <typename FormatContext>
    auto format(morva::filterChain::Parameter::ParameterType type, FormatContext& context) const {
        return fmt::format_to(context.out(), "{}", static_cast<unsigned>(type));
    }
};
