#include <filter_chain/parameter.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include <morva/log.h>

namespace morva::filterChain {
namespace {

// The typed constructors rely on the fixed-width alternatives being the plain C++ types.
static_assert(std::is_same_v<std::int64_t, long> && std::is_same_v<std::uint64_t, unsigned long>);
static_assert(std::variant_size_v<ParameterValue> == 15);
static_assert(sizeof(bool) == 1 && sizeof(ParameterEnum) == 4);

template <typename T>
constexpr bool isFixed = std::is_arithmetic_v<T> || std::is_same_v<T, ParameterEnum>;

// Floating to integer without undefined behaviour: truncation inside the range, the limit outside it and
// 0 for NaN.
template <typename T, typename F>
T saturate(F value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are powers of two (or zero), so they are exact in every floating type.
    constexpr F upper = static_cast<F>(std::numeric_limits<T>::max() / 2 + 1) * F(2);
    constexpr F lower = static_cast<F>(std::numeric_limits<T>::min());
    if (value >= upper) {
        return std::numeric_limits<T>::max();
    }
    if (value <= lower - F(1)) {
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}

template <typename T, typename S>
T convert(S source) noexcept {
    if constexpr (std::is_same_v<S, ParameterEnum>) {
        return convert<T>(static_cast<std::int32_t>(source));
    } else if constexpr (std::is_same_v<T, bool>) {
        return source != S(0);
    } else if constexpr (std::is_floating_point_v<S> && std::is_integral_v<T>) {
        return saturate<T>(source);
    } else if constexpr (std::is_same_v<S, double> && std::is_same_v<T, float>) {
        // Out of float's range the cast would be undefined; IEEE rounding gives the infinity.
        if (std::isfinite(source) && std::fabs(source) > std::numeric_limits<float>::max()) {
            return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(source));
        }
        return static_cast<float>(source);
    } else {
        return static_cast<T>(source);
    }
}

// The address and width of the value's bytes.
struct ValueBytes {
    const void* data;
    std::size_t size;
};

ValueBytes valueBytes(const ParameterValue& value) noexcept {
    return std::visit(
        [](const auto& alternative) -> ValueBytes {
            using S = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<S, std::monostate>) {
                return {nullptr, 0};
            } else if constexpr (isFixed<S>) {
                return {&alternative, sizeof(S)};
            } else {
                return {alternative.data(), alternative.size()};
            }
        },
        value);
}

// One reader per type code: fixed kinds take their own width from the bytes, texts and blocks take size.
using Reader = ParameterValue (*)(const void* data, int size);

template <std::size_t Code>
ParameterValue readValue(const void* data, int size) {
    using T = std::variant_alternative_t<Code, ParameterValue>;
    if constexpr (std::is_same_v<T, bool>) {
        // Any non-zero byte is true, so a stored bool is always a valid one.
        unsigned char byte = 0;
        std::memcpy(&byte, data, 1);
        return ParameterValue(std::in_place_index<Code>, byte != 0);
    } else if constexpr (isFixed<T>) {
        T stored{};
        std::memcpy(&stored, data, sizeof(T));
        return ParameterValue(std::in_place_index<Code>, stored);
    } else {
        if (size < 0) {
            throw std::length_error(fmt::format("Negative parameter size: {}", size));
        }
        const char* bytes = static_cast<const char*>(data);
        return ParameterValue(std::in_place_index<Code>, bytes, bytes + size);
    }
}

template <std::size_t... Codes>
constexpr std::array<Reader, sizeof...(Codes) + 1> makeReaders(std::index_sequence<Codes...>) {
    return {nullptr, &readValue<Codes + 1>...};
}

constexpr auto readers = makeReaders(std::make_index_sequence<std::variant_size_v<ParameterValue> - 1>());

constexpr std::array<const char*, 15> typeNames{
    "undefined", "int8",    "uint8",   "int16",   "uint16", "int32",       "uint32",  "int64",
    "uint64",    "boolean", "float32", "float64", "string", "enumeration", "pointer",
};

}  // namespace

template <ParameterNumber T>
T getAs(const ParameterValue& value) noexcept {
    return std::visit(
        [](const auto& alternative) -> T {
            using S = std::decay_t<decltype(alternative)>;
            if constexpr (isFixed<S>) {
                return convert<T>(alternative);
            } else {
                return T{};
            }
        },
        value);
}

template signed char getAs<signed char>(const ParameterValue&) noexcept;
template unsigned char getAs<unsigned char>(const ParameterValue&) noexcept;
template short getAs<short>(const ParameterValue&) noexcept;
template unsigned short getAs<unsigned short>(const ParameterValue&) noexcept;
template int getAs<int>(const ParameterValue&) noexcept;
template unsigned int getAs<unsigned int>(const ParameterValue&) noexcept;
template long getAs<long>(const ParameterValue&) noexcept;
template unsigned long getAs<unsigned long>(const ParameterValue&) noexcept;
template bool getAs<bool>(const ParameterValue&) noexcept;
template float getAs<float>(const ParameterValue&) noexcept;
template double getAs<double>(const ParameterValue&) noexcept;

std::int8_t getAsChar(const ParameterValue& value) noexcept {
    return getAs<signed char>(value);
}
std::uint8_t getAsUnsignedChar(const ParameterValue& value) noexcept {
    return getAs<unsigned char>(value);
}
std::int16_t getAsShort(const ParameterValue& value) noexcept {
    return getAs<short>(value);
}
std::uint16_t getAsUnsignedShort(const ParameterValue& value) noexcept {
    return getAs<unsigned short>(value);
}
std::int32_t getAsInteger(const ParameterValue& value) noexcept {
    return getAs<int>(value);
}
std::uint32_t getAsUnsignedInteger(const ParameterValue& value) noexcept {
    return getAs<unsigned int>(value);
}
std::int64_t getAsLongInteger(const ParameterValue& value) noexcept {
    return getAs<long>(value);
}
std::uint64_t getAsUnsignedLongInteger(const ParameterValue& value) noexcept {
    return getAs<unsigned long>(value);
}
bool getAsBoolean(const ParameterValue& value) noexcept {
    return getAs<bool>(value);
}
float getAsFloat(const ParameterValue& value) noexcept {
    return getAs<float>(value);
}
double getAsDouble(const ParameterValue& value) noexcept {
    return getAs<double>(value);
}
Parameter::Enum getAsEnum(const ParameterValue& value) noexcept {
    return static_cast<Parameter::Enum>(getAs<int>(value));
}

const char* getAsString(const ParameterValue& value) noexcept {
    const auto* text = std::get_if<std::string>(&value);
    return text != nullptr ? text->c_str() : nullptr;
}

const void* getAsPointer(const ParameterValue& value) noexcept {
    return valueBytes(value).data;
}
std::size_t getSize(const ParameterValue& value) noexcept {
    return valueBytes(value).size;
}

Parameter::ParameterType getType(const ParameterValue& value) noexcept {
    return static_cast<Parameter::ParameterType>(value.index());
}

std::ostream& operator<<(std::ostream& stream, Parameter::ParameterType type) {
    const auto code = static_cast<unsigned>(type);
    if (code >= typeNames.size()) {
        return stream << "Unknown parameter type " << code;
    }
    return stream << "Parameter::ParameterType::" << typeNames[code];
}

Parameter::Parameter(std::string name, ParameterValue value, std::optional<ParameterValue> minRange,
                     std::optional<ParameterValue> maxRange, std::string friendlyName,
                     std::string description, std::optional<EnumNames> enumNames)
    : name_(std::move(name)),
      value_(std::move(value)),
      minRange_(std::move(minRange)),
      maxRange_(std::move(maxRange)),
      friendlyName_(std::move(friendlyName)),
      description_(std::move(description)),
      enumNames_(std::move(enumNames)) {}

namespace {

std::string requireText(const char* text) {
    if (text == nullptr) {
        throw std::logic_error("Parameter text is nullptr");
    }
    return text;
}

std::optional<ParameterValue> textBound(std::optional<const char*> bound) {
    if (!bound) {
        return std::nullopt;
    }
    return ParameterValue(std::in_place_type<std::string>, requireText(*bound));
}

}  // namespace

Parameter::Parameter(std::string name, const char* value, std::optional<const char*> minRange,
                     std::optional<const char*> maxRange, std::string friendlyName, std::string description,
                     std::optional<EnumNames> enumNames)
    : Parameter(std::move(name), ParameterValue(std::in_place_type<std::string>, requireText(value)),
                textBound(minRange), textBound(maxRange), std::move(friendlyName), std::move(description),
                std::move(enumNames)) {}

Parameter Parameter::fromVariant(std::string name, ParameterValue value,
                                 std::optional<ParameterValue> minRange,
                                 std::optional<ParameterValue> maxRange, std::string friendlyName,
                                 std::string description, std::optional<EnumNames> enumNames) {
    return Parameter(std::move(name), std::move(value), std::move(minRange), std::move(maxRange),
                     std::move(friendlyName), std::move(description), std::move(enumNames));
}

Parameter Parameter::fromBlob(std::string name, const void* data, std::size_t size, std::string friendlyName,
                              std::string description) {
    std::vector<char> block;
    if (size > 0) {
        if (data == nullptr) {
            throw std::invalid_argument("pData is nullptr");
        }
        const char* bytes = static_cast<const char*>(data);
        block.assign(bytes, bytes + size);
    }
    return Parameter(std::move(name), ParameterValue(std::in_place_type<std::vector<char>>, std::move(block)),
                     std::nullopt, std::nullopt, std::move(friendlyName), std::move(description));
}

Parameter Parameter::fromBlob(std::string name, Bytes bytes, std::string friendlyName,
                              std::string description) {
    return fromBlob(std::move(name), bytes.data(), bytes.size(), std::move(friendlyName),
                    std::move(description));
}

Parameter::ParameterType Parameter::getType() const noexcept {
    return filterChain::getType(value_);
}
std::size_t Parameter::getSize() const noexcept {
    return filterChain::getSize(value_);
}
std::int8_t Parameter::getAsChar() const noexcept {
    return filterChain::getAsChar(value_);
}
std::uint8_t Parameter::getAsUnsignedChar() const noexcept {
    return filterChain::getAsUnsignedChar(value_);
}
std::int16_t Parameter::getAsShort() const noexcept {
    return filterChain::getAsShort(value_);
}
std::uint16_t Parameter::getAsUnsignedShort() const noexcept {
    return filterChain::getAsUnsignedShort(value_);
}
std::int32_t Parameter::getAsInteger() const noexcept {
    return filterChain::getAsInteger(value_);
}
std::uint32_t Parameter::getAsUnsignedInteger() const noexcept {
    return filterChain::getAsUnsignedInteger(value_);
}
std::int64_t Parameter::getAsLongInteger() const noexcept {
    return filterChain::getAsLongInteger(value_);
}
std::uint64_t Parameter::getAsUnsignedLongInteger() const noexcept {
    return filterChain::getAsUnsignedLongInteger(value_);
}
bool Parameter::getAsBoolean() const noexcept {
    return filterChain::getAsBoolean(value_);
}
float Parameter::getAsFloat() const noexcept {
    return filterChain::getAsFloat(value_);
}
double Parameter::getAsDouble() const noexcept {
    return filterChain::getAsDouble(value_);
}
Parameter::Enum Parameter::getAsEnum() const noexcept {
    return filterChain::getAsEnum(value_);
}
const char* Parameter::getAsString() const noexcept {
    return filterChain::getAsString(value_);
}
const void* Parameter::getAsPointer() const noexcept {
    return filterChain::getAsPointer(value_);
}

void Parameter::requireEnumNames() const {
    if (getType() != ParameterType::enumeration) {
        throw std::invalid_argument("Only valid for enumeration types");
    }
    if (!enumNames_) {
        throw std::invalid_argument("Have no valid enumerations");
    }
}

std::string Parameter::getEnumNameByValue(int value) const {
    requireEnumNames();
    for (const auto& [name, number] : *enumNames_) {
        if (number == value) {
            return name;
        }
    }
    return {};
}

int Parameter::getEnumValueByName(const std::string& name) const {
    requireEnumNames();
    const auto found = enumNames_->find(name);
    if (found == enumNames_->end()) {
        throw std::invalid_argument("Unsupported enumeration name: " + name);
    }
    return found->second;
}

std::vector<std::string> Parameter::getEnumNames() const {
    requireEnumNames();
    std::vector<std::string> names;
    names.reserve(enumNames_->size());
    for (const auto& entry : *enumNames_) {
        names.push_back(entry.first);
    }
    return names;
}

std::optional<Parameter::EnumNames> Parameter::getEnums() const {
    if (getType() != ParameterType::enumeration) {
        throw std::invalid_argument("Only valid for enumeration types");
    }
    return enumNames_;
}

void Parameter::setParameter(std::string name, ParameterType type, int size, const void* data) {
    if (data == nullptr) {
        MORVA_LOG_ERROR("pData is nullptr");
        throw std::invalid_argument("pData is nullptr");
    }
    const auto code = static_cast<std::size_t>(type);
    if (code >= readers.size() || readers[code] == nullptr) {
        std::string message = fmt::format("Invalid type: {}", type);
        MORVA_LOG_ERROR("{}", message);
        throw std::invalid_argument(message);
    }
    value_ = readers[code](data, size);
    name_ = std::move(name);
}

void Parameter::setParameter(std::string name, Bytes bytes) {
    // A size the signed width cannot hold would otherwise wrap into a wrong, possibly positive, count.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error(fmt::format("Parameter block too large: {} bytes", bytes.size()));
    }
    // An empty span may have no storage; any non-null address will do for zero bytes.
    static const std::uint8_t none = 0;
    setParameter(std::move(name), ParameterType::pointer, static_cast<int>(bytes.size()),
                 bytes.data() != nullptr ? bytes.data() : &none);
}

}  // namespace morva::filterChain
