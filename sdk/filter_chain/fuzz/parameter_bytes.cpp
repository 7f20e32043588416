// Stores arbitrary bytes as a parameter value through its type code (the first byte), as copies through
// type codes and settings read from outside do, then reads the value every way there is. A stored value
// must copy into another parameter with the same type, size and bytes, and every registered kind of setting
// must either take it or refuse it with std::invalid_argument.

#include <filter_chain/parameter_registry.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using morva::filterChain::Parameter;
using morva::filterChain::ParameterRegistry;
using morva::filterChain::ParameterValue;

enum class Mode : std::uint8_t { a, b };

// Where reads go, so that the compiler keeps them.
volatile double sink = 0;

// The bytes of a value compared as bytes: a NaN must copy as itself, which == on values would deny.
bool sameBytes(const Parameter& a, const Parameter& b) {
    return a.getType() == b.getType() && a.getSize() == b.getSize() &&
           (a.getSize() == 0 || std::memcmp(a.getAsPointer(), b.getAsPointer(), a.getSize()) == 0);
}

template <typename T>
void readSpan(const Parameter& parameter) {
    try {
        for (const T element : parameter.getAsSpan<T>()) {
            sink = static_cast<double>(element);
        }
    } catch (const std::invalid_argument&) {
    }
}

void readEveryWay(const Parameter& parameter) {
    const double reads[] = {
        static_cast<double>(parameter.getAsChar()),
        static_cast<double>(parameter.getAsUnsignedChar()),
        static_cast<double>(parameter.getAsShort()),
        static_cast<double>(parameter.getAsUnsignedShort()),
        static_cast<double>(parameter.getAsInteger()),
        static_cast<double>(parameter.getAsUnsignedInteger()),
        static_cast<double>(parameter.getAsLongInteger()),
        static_cast<double>(parameter.getAsUnsignedLongInteger()),
        static_cast<double>(parameter.getAsBoolean()),
        static_cast<double>(parameter.getAsFloat()),
        parameter.getAsDouble(),
        static_cast<double>(parameter.getAsEnum()),
    };
    for (const double read : reads) {
        sink = read;
    }
    if (parameter.getAsString() != nullptr && std::strlen(parameter.getAsString()) > parameter.getSize()) {
        std::abort();
    }
    readSpan<std::uint8_t>(parameter);
    readSpan<std::uint16_t>(parameter);
    readSpan<double>(parameter);
}

// Every kind of setting a filter registers, each taking the parameter or refusing it.
void setEveryKind(const Parameter& parameter) {
    ParameterRegistry registry;
    registry.registerParameter<std::uint8_t>(
        "value", [] { return std::uint8_t{}; }, [](std::uint8_t) {});
    registry.registerParameter<int>(
        "value2", [] { return 0; }, [](int) {});
    registry.registerParameter<bool>(
        "value3", [] { return false; }, [](bool) {});
    registry.registerParameter<float>(
        "value4", [] { return 0.0f; }, [](float) {});
    registry.registerParameter<std::string>(
        "value5", [] { return std::string(); }, [](std::string) {});
    registry.registerParameter<Mode>(
        "value6", [] { return Mode::a; }, [](Mode) {});
    registry.registerParameter<morva::span<const float>>(
        "value7", [] { return morva::span<const float>(); },
        [](morva::span<const float> floats) {
            for (const float f : floats) {
                sink = f;
            }
        });
    for (const char* name : {"value", "value2", "value3", "value4", "value5", "value6", "value7"}) {
        Parameter named = parameter;
        named.setName(name);
        try {
            registry.setParameter(named);
        } catch (const std::invalid_argument&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) {
        return 0;
    }
    const auto type = static_cast<Parameter::ParameterType>(data[0]);
    // Fixed kinds read their own width whatever the size says; give them at least that many bytes.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    const int byteCount = static_cast<int>(bytes.size());
    bytes.resize(std::max<std::size_t>(bytes.size(), 8));

    Parameter parameter("p", 0, 0, 10);
    try {
        parameter.setParameter("p", type, byteCount, bytes.data());
    } catch (const std::invalid_argument&) {
        if (parameter.getType() != Parameter::ParameterType::int32) {
            std::abort();  // a refusal changed the value
        }
        return 0;
    }
    readEveryWay(parameter);

    Parameter copy("copy", 1.0);
    copy.setParameter("copy", parameter.getType(), static_cast<int>(parameter.getSize()),
                      parameter.getSize() == 0 ? bytes.data() : parameter.getAsPointer());
    if (!sameBytes(parameter, copy)) {
        std::abort();
    }
    setEveryKind(parameter);
    return 0;
}
