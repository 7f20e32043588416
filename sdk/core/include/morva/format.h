#pragma once
// Printing through operator<<: ranges as "[a, b]", plain structures as "{name: value, ...}" and any
// printable value as a string. The string stream itself lives in format.cpp.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace morva {

namespace detail {

// Runs write on a fresh string stream and returns the text written.
std::string writeToString(void (*write)(std::ostream&, const void*), const void* context);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Optionals as "[value]" or "[empty]"; 8-bit integers as numbers rather than characters.
template <typename T>
void printValue(std::ostream& stream, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (value) {
            stream << '[';
            printValue(stream, *value);
            stream << ']';
        } else {
            stream << "[empty]";
        }
    } else if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
        stream << static_cast<int>(value);
    } else {
        stream << value;
    }
}

// Gives the stream back its format flags when printing ends, also when writing throws.
class StreamFlagsGuard {
public:
    explicit StreamFlagsGuard(std::ostream& stream) : stream_(stream), flags_(stream.flags()) {}
    ~StreamFlagsGuard() { stream_.flags(flags_); }
    StreamFlagsGuard(const StreamFlagsGuard&) = delete;
    StreamFlagsGuard& operator=(const StreamFlagsGuard&) = delete;

private:
    std::ostream& stream_;
    std::ios_base::fmtflags flags_;
};

}  // namespace detail

// Writes the value with its operator<< into a fresh string stream and returns the text.
template <typename T>
std::string toOstreamString(const T& value) {
    return detail::writeToString(
        [](std::ostream& stream, const void* context) { stream << *static_cast<const T*>(context); }, &value);
}

// "[", the printed elements separated by ", ", then "]". Over an EnumFlags set: the set flags in increasing
// bit order; texts are written unchanged (no quotes).
template <typename Range>
std::string formatRange(const Range& range) {
    return detail::writeToString(
        [](std::ostream& stream, const void* context) {
            const char* separator = "";
            stream << '[';
            for (const auto& element : *static_cast<const Range*>(context)) {
                stream << separator;
                detail::printValue(stream, element);
                separator = ", ";
            }
            stream << ']';
        },
        &range);
}

// One declared member of a plain structure: its name and its pointer.
template <typename Class, typename Value>
struct MemberDescriptor {
    std::string_view name;
    Value Class::*pointer;
};

template <typename Class, typename Value>
constexpr MemberDescriptor<Class, Value> member(std::string_view name, Value Class::*pointer) {
    return {name, pointer};
}

// A structure takes part by declaring, in its own namespace, the list of its members in order:
//   constexpr auto describeMembers(const UsbSettings*) {
//       return std::tuple{morva::member("port", &UsbSettings::port), morva::member("speed", ...)};
//   }
// forEachMember calls f(name, value) for each of them, in that order.
template <typename T, typename F>
void forEachMember(T& object, F&& f) {
    std::apply([&](const auto&... members) { (f(members.name, object.*(members.pointer)), ...); },
               describeMembers(static_cast<const std::remove_cv_t<T>*>(nullptr)));
}

// "{name: value, name: value}" with booleans as "true"/"false" and integers in decimal; the stream's
// format flags are restored afterwards. The caller writes the type name and a blank before it.
template <typename T>
std::ostream& printMembers(std::ostream& stream, const T& object) {
    detail::StreamFlagsGuard guard(stream);
    stream << std::boolalpha << std::dec << '{';
    const char* separator = "";
    forEachMember(object, [&](std::string_view name, const auto& value) {
        stream << separator << name << ": ";
        detail::printValue(stream, value);
        separator = ", ";
    });
    return stream << '}';
}

}  // namespace morva
