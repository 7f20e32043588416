#pragma once
// The table of a filter's settings. Each entry is a getter that builds the complete Parameter with the
// current value and a setter that converts an incoming Parameter to the filter's own type and applies it;
// the registry keeps no values. A filter fills it in its constructor, before it is shared, so it has no lock:
// the callables take whatever lock their filter needs.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <filter_chain/parameter.h>
#include <morva/span.h>

namespace morva::filterChain {

class ParameterRegistry {
public:
    // An empty getter makes the parameter write-only, an empty setter read-only.
    struct RegisteredParameter {
        std::function<Parameter()> getter;
        std::function<void(const Parameter&)> setter;
    };

    int getCount() const noexcept { return static_cast<int>(parameters_.size()); }

    // Throw std::out_of_range for an index outside the registry, std::invalid_argument for an unknown name
    // (names are exact, case included) or a write-only parameter.
    Parameter getParameter(int index) const;
    Parameter getParameter(std::string_view name) const;
    // Runs the setter of the parameter of the same name; what the setter throws reaches the caller.
    void setParameter(const Parameter& parameter);

    // Adds a parameter at the next index; a name already registered throws std::invalid_argument and
    // changes nothing.
    void registerParameter(std::string_view name, RegisteredParameter&& parameter);

    // Builds both callables around a typed getter and setter. The bounds and names are published with every
    // read; neither callable checks them, the typed setter decides about an out-of-range value. T is a value
    // type of Parameter, ParameterValue itself, a span of constant elements (a byte block on the way out and
    // in) or a scoped enumeration (an enumeration value with the given names).
    template <typename T>
    void registerParameter(std::string_view name, std::function<T()> getter, std::function<void(T)> setter,
                           std::optional<T> minimum = {}, std::optional<T> maximum = {},
                           std::string_view friendlyName = {}, std::string_view description = {},
                           std::optional<Parameter::EnumNames> enumValues = {});

    template <typename T, typename C>
    void registerParameter(std::string_view name, C* object, T (C::*getter)() const, void (C::*setter)(T),
                           std::type_identity_t<std::optional<T>> minimum = {},
                           std::type_identity_t<std::optional<T>> maximum = {},
                           std::string_view friendlyName = {}, std::string_view description = {},
                           std::optional<Parameter::EnumNames> enumValues = {}) {
        std::function<T()> boundGetter;
        if (getter != nullptr) {
            boundGetter = [object, getter] { return (object->*getter)(); };
        }
        std::function<void(T)> boundSetter;
        if (setter != nullptr) {
            boundSetter = [object, setter](T value) { (object->*setter)(std::move(value)); };
        }
        registerParameter<T>(name, std::move(boundGetter), std::move(boundSetter), std::move(minimum),
                             std::move(maximum), friendlyName, description, std::move(enumValues));
    }

private:
    template <typename T>
    struct IsSpan : std::false_type {};
    template <typename E>
    struct IsSpan<span<const E>> : std::true_type {
        using Element = E;
    };

    template <typename T>
    static ParameterValue toValue(T value) {
        if constexpr (std::is_same_v<T, ParameterValue>) {
            return value;
        } else if constexpr (std::is_enum_v<T>) {
            return ParameterValue(std::in_place_type<Parameter::Enum>,
                                  static_cast<Parameter::Enum>(static_cast<std::int32_t>(value)));
        } else {
            return ParameterValue(std::in_place_type<T>, std::move(value));
        }
    }

    template <typename T>
    static std::optional<ParameterValue> toBound(std::optional<T> bound) {
        if (!bound) {
            return std::nullopt;
        }
        return toValue<T>(std::move(*bound));
    }

    // The incoming parameter as T, by the getter that matches T.
    template <typename T>
    static T read(const Parameter& parameter) {
        if constexpr (std::is_same_v<T, ParameterValue>) {
            return parameter.getAsVariant();
        } else if constexpr (std::is_same_v<T, std::string>) {
            const auto* text = std::get_if<std::string>(&parameter.getAsVariant());
            if (text == nullptr) {
                throwWrongKind(parameter, "a text");
            }
            return *text;
        } else if constexpr (IsSpan<T>::value) {
            // Only a byte block: its storage is aligned for any element, a text's or number's is not.
            if (parameter.getType() != Parameter::ParameterType::pointer) {
                throwWrongKind(parameter, "a byte block");
            }
            return parameter.getAsSpan<typename IsSpan<T>::Element>();
        } else if constexpr (std::is_enum_v<T>) {
            // A scoped enumeration has a fixed underlying type, so every number of that type is a valid
            // value.
            static_assert(!std::is_convertible_v<T, std::underlying_type_t<T>>,
                          "only scoped enumerations can be registered");
            return static_cast<T>(
                static_cast<std::underlying_type_t<T>>(static_cast<std::int32_t>(parameter.getAsEnum())));
        } else {
            return getAs<T>(parameter.getAsVariant());
        }
    }

    [[noreturn]] static void throwWrongKind(const Parameter& parameter, const char* expected);

    std::vector<RegisteredParameter> parameters_;
    std::map<std::string, int, std::less<>> indices_;
};

template <typename T>
void ParameterRegistry::registerParameter(std::string_view name, std::function<T()> getter,
                                          std::function<void(T)> setter, std::optional<T> minimum,
                                          std::optional<T> maximum, std::string_view friendlyName,
                                          std::string_view description,
                                          std::optional<Parameter::EnumNames> enumValues) {
    RegisteredParameter entry;
    entry.getter = [getter = std::move(getter), name = std::string(name), minimum = std::move(minimum),
                    maximum = std::move(maximum), friendlyName = std::string(friendlyName),
                    description = std::string(description),
                    enumValues = std::move(enumValues)]() -> Parameter {
        if constexpr (IsSpan<T>::value) {
            return Parameter::fromBlob(name, asBytes(getter()), friendlyName, description);
        } else {
            return Parameter(name, toValue<T>(getter()), toBound<T>(minimum), toBound<T>(maximum),
                             friendlyName, description, enumValues);
        }
    };
    entry.setter = [setter = std::move(setter)](const Parameter& parameter) { setter(read<T>(parameter)); };
    registerParameter(name, std::move(entry));
}

}  // namespace morva::filterChain
