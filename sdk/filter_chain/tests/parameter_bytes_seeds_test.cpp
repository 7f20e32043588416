// The seed corpus of the parameter_bytes fuzz target: one seed per type code (a code byte and the value's
// bytes), the refused codes, and the values at the edges of the conversions (NaN, huge doubles, a bool byte
// other than 0 and 1, a text with a zero byte, a block the element sizes do not divide).
// The committed seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <filter_chain/parameter.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <tkv_testing/seed_corpus.h>

namespace morva::filterChain {
namespace {

using Type = Parameter::ParameterType;

template <typename T>
std::string seed(Type type, T value) {
    std::string bytes(1 + sizeof(T), '\0');
    bytes[0] = static_cast<char>(type);
    std::memcpy(bytes.data() + 1, &value, sizeof(T));
    return bytes;
}

std::string seed(Type type, const std::string& payload) {
    return static_cast<char>(type) + payload;
}

TEST(ParameterBytesSeeds, StoredSeedsMatch) {
    const std::map<std::string, std::string> seeds = {
        {"int8", seed(Type::int8, std::int8_t{-56})},
        {"uint8", seed(Type::uint8, std::uint8_t{200})},
        {"int16", seed(Type::int16, std::int16_t{-300})},
        {"uint16", seed(Type::uint16, std::uint16_t{300})},
        {"int32", seed(Type::int32, std::int32_t{-70000})},
        {"uint32", seed(Type::uint32, std::uint32_t{4000000000u})},
        {"int64", seed(Type::int64, std::int64_t{-5000000000})},
        {"uint64", seed(Type::uint64, std::numeric_limits<std::uint64_t>::max())},
        {"bool_two", seed(Type::boolean, std::uint8_t{2})},
        {"float_nan", seed(Type::float32, std::numeric_limits<float>::quiet_NaN())},
        {"float_negative", seed(Type::float32, -2.9f)},
        {"double_huge", seed(Type::float64, 1e300)},
        {"double_infinity", seed(Type::float64, -std::numeric_limits<double>::infinity())},
        {"text_with_zero", seed(Type::string, std::string("a\0b", 3))},
        {"enumeration", seed(Type::enumeration, std::int32_t{-3})},
        {"block_floats", seed(Type::pointer, std::string(12, '\x40'))},
        {"block_odd", seed(Type::pointer, std::string(10, '\x01'))},
        {"block_empty", seed(Type::pointer, std::string())},
        {"undefined", seed(Type::undefined, std::string("x"))},
        {"code_15", seed(static_cast<Type>(15), std::string("abcd"))},
    };
    tkv_test::ExpectStoredSeeds("parameter_bytes", seeds, 64);
}

}  // namespace
}  // namespace morva::filterChain
