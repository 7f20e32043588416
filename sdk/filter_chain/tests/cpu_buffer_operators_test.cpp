#include <filter_chain/cpu_buffer_operators.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <filter_chain/filter_result.h>
#include <morva/format.h>

namespace morva::filterChain {
namespace {

enum class Depth { u8, u16, s16, s32, f32 };

struct TypeInfo {
    PixelType pixelType;
    Depth depth;
    int channels;
};

constexpr TypeInfo kTypes[] = {
    {PixelType::u8c1, Depth::u8, 1},   {PixelType::u8c2, Depth::u8, 2},   {PixelType::u8c3, Depth::u8, 3},
    {PixelType::u8c4, Depth::u8, 4},   {PixelType::u16c1, Depth::u16, 1}, {PixelType::u16c2, Depth::u16, 2},
    {PixelType::f32c1, Depth::f32, 1}, {PixelType::f32c3, Depth::f32, 3}, {PixelType::s16c1, Depth::s16, 1},
    {PixelType::s32c1, Depth::s32, 1},
};

const TypeInfo& infoOf(PixelType pixelType) {
    return *std::find_if(std::begin(kTypes), std::end(kTypes),
                         [&](const TypeInfo& info) { return info.pixelType == pixelType; });
}

int elementSize(Depth depth) {
    return depth == Depth::u8 ? 1 : depth == Depth::f32 || depth == Depth::s32 ? 4 : 2;
}

double readElement(const std::uint8_t* at, Depth depth) {
    switch (depth) {
        case Depth::u8:
            return *at;
        case Depth::u16: {
            std::uint16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case Depth::s16: {
            std::int16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case Depth::s32: {
            std::int32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }
        case Depth::f32: {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
    }
    return 0;
}

// Rounded half to even and clamped as OpenCV saturates; floats are only narrowed.
void writeElement(std::uint8_t* at, Depth depth, double value) {
    const auto clamp = [&](double low, double high) { return std::clamp(std::nearbyint(value), low, high); };
    switch (depth) {
        case Depth::u8:
            *at = static_cast<std::uint8_t>(clamp(0, 255));
            return;
        case Depth::u16: {
            const auto v = static_cast<std::uint16_t>(clamp(0, 65535));
            std::memcpy(at, &v, 2);
            return;
        }
        case Depth::s16: {
            const auto v = static_cast<std::int16_t>(clamp(-32768, 32767));
            std::memcpy(at, &v, 2);
            return;
        }
        case Depth::s32: {
            const auto v = static_cast<std::int32_t>(clamp(-2147483648.0, 2147483647.0));
            std::memcpy(at, &v, 4);
            return;
        }
        case Depth::f32: {
            const auto v = static_cast<float>(value);
            std::memcpy(at, &v, 4);
            return;
        }
    }
}

// Every element of a buffer, row by row, as doubles.
std::vector<double> elementsOf(const CPUBuffer& buffer) {
    const TypeInfo& info = infoOf(buffer.getPixelType());
    const int size = elementSize(info.depth);
    std::vector<double> values;
    for (int y = 0; y < buffer.getHeight(); ++y) {
        for (int e = 0; e < buffer.getWidth() * info.channels; ++e) {
            values.push_back(readElement(buffer.getData(0, y) + e * size, info.depth));
        }
    }
    return values;
}

enum class Layout { owned, oddStride, subarea };

constexpr int kWidth = 7;
constexpr int kHeight = 5;

// An operand in its own memory, attached with a pitch that is no multiple of 16 (odd for bytes), or
// attached to the inside of a larger image: the bytes around it must survive every operation.
struct Operand {
    std::vector<std::uint8_t> backing;
    CPUBuffer buffer;
    std::uint8_t* origin = nullptr;
    int stride = 0;

    Operand(PixelType pixelType, Layout layout, int seed) {
        const TypeInfo& info = infoOf(pixelType);
        const int size = elementSize(info.depth);
        const int rowBytes = kWidth * info.channels * size;
        if (layout == Layout::owned) {
            buffer = CPUBuffer(kWidth, kHeight, pixelType);
        } else {
            stride = layout == Layout::oddStride ? rowBytes + 2 * size : rowBytes + 5 * size * info.channels;
            const int top = layout == Layout::subarea ? 2 : 0;
            const int left = layout == Layout::subarea ? 3 * size * info.channels : 0;
            backing.assign(static_cast<std::size_t>(stride) * (kHeight + top + 1), 0xa5);
            origin = backing.data() + top * stride + left;
            buffer.attach(static_cast<void*>(origin), stride, kWidth, kHeight, pixelType);
        }
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int e = 0; e < kWidth * info.channels; ++e, ++n) {
                writeElement(buffer.getData(0, y) + e * size, info.depth, valueAt(info.depth, n, seed));
            }
        }
    }

    // Bytes cover the range with saturation both ways; floats have a fraction and are never 0.
    static double valueAt(Depth depth, int n, int seed) {
        const int raw = (n * (37 + seed * 16) + seed * 91) % 256;
        switch (depth) {
            case Depth::u8:
                return raw;
            case Depth::u16:
                return raw * 250 + seed;
            case Depth::s16:
                return raw * 250 - 32000;
            case Depth::s32:
                return raw * 16000000.0 - 2000000000.0;
            case Depth::f32:
                return (raw - 128) * 1.5 + 0.25;
        }
        return 0;
    }

    std::vector<std::uint8_t> outside() const {
        std::vector<std::uint8_t> bytes = backing;
        const int rowBytes = buffer.getWidth() * buffer.getBytesPerPixel();
        for (int y = 0; y < kHeight && origin != nullptr; ++y) {
            const std::ptrdiff_t start = origin - backing.data() + static_cast<std::ptrdiff_t>(y) * stride;
            std::fill_n(bytes.begin() + start, rowBytes, 0);
        }
        return bytes;
    }
};

// The per-element rule an operator must follow: x and y are elements of a and b (y unused by scalar
// forms), channel is the element's channel.
using Reference = std::function<double(double x, double y, int channel)>;
using Binary = std::function<CPUBuffer(CPUBuffer& a, const CPUBuffer& b)>;

struct OpCase {
    std::string name;
    Binary run;
    Reference reference;
    bool compound = false;
};

double quotient(double x, double y, Depth depth) {
    return depth != Depth::f32 && y == 0 ? 0 : x / y;
}

// A scalar meets the first channel only.
double first(int channel, double value) {
    return channel == 0 ? value : 0;
}

std::vector<OpCase> arithmeticCases(Depth depth) {
    const auto q = [depth](double x, double y) { return quotient(x, y, depth); };
    return {
        {"Add", [](CPUBuffer& a, const CPUBuffer& b) { return a + b; },
         [](double x, double y, int) { return x + y; }},
        {"Subtract", [](CPUBuffer& a, const CPUBuffer& b) { return a - b; },
         [](double x, double y, int) { return x - y; }},
        {"Multiply", [](CPUBuffer& a, const CPUBuffer& b) { return a * b; },
         [](double x, double y, int) { return x * y; }},
        {"Divide", [](CPUBuffer& a, const CPUBuffer& b) { return a / b; },
         [q](double x, double y, int) { return q(x, y); }},
        {"AddScalar", [](CPUBuffer& a, const CPUBuffer&) { return a + 100.0; },
         [](double x, double, int c) { return x + first(c, 100); }},
        {"ScalarAdd", [](CPUBuffer& a, const CPUBuffer&) { return 100.0 + a; },
         [](double x, double, int c) { return x + first(c, 100); }},
        {"SubtractScalar", [](CPUBuffer& a, const CPUBuffer&) { return a - 50.0; },
         [](double x, double, int c) { return x - first(c, 50); }},
        {"ScalarSubtract", [](CPUBuffer& a, const CPUBuffer&) { return 100.0 - a; },
         [](double x, double, int c) { return first(c, 100) - x; }},
        {"MultiplyScalar", [](CPUBuffer& a, const CPUBuffer&) { return a * 2.5; },
         [](double x, double, int) { return x * 2.5; }},
        {"ScalarMultiply", [](CPUBuffer& a, const CPUBuffer&) { return 2.5 * a; },
         [](double x, double, int) { return x * 2.5; }},
        {"DivideScalar", [](CPUBuffer& a, const CPUBuffer&) { return a / 4.0; },
         [](double x, double, int) { return x / 4; }},
        {"ScalarDivide", [](CPUBuffer& a, const CPUBuffer&) { return 300.0 / a; },
         [q](double x, double, int) { return q(300, x); }},
        {"AddInPlace", [](CPUBuffer& a, const CPUBuffer& b) { return CPUBuffer(a += b); },
         [](double x, double y, int) { return x + y; }, true},
        {"SubtractInPlace", [](CPUBuffer& a, const CPUBuffer& b) { return CPUBuffer(a -= b); },
         [](double x, double y, int) { return x - y; }, true},
        {"MultiplyInPlace", [](CPUBuffer& a, const CPUBuffer& b) { return CPUBuffer(a *= b); },
         [](double x, double y, int) { return x * y; }, true},
        {"DivideInPlace", [](CPUBuffer& a, const CPUBuffer& b) { return CPUBuffer(a /= b); },
         [q](double x, double y, int) { return q(x, y); }, true},
        {"AddScalarInPlace", [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a += 100.0); },
         [](double x, double, int c) { return x + first(c, 100); }, true},
        {"SubtractScalarInPlace", [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a -= 50.0); },
         [](double x, double, int c) { return x - first(c, 50); }, true},
        {"MultiplyScalarInPlace", [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a *= 2.5); },
         [](double x, double, int) { return x * 2.5; }, true},
        {"DivideScalarInPlace", [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a /= 4.0); },
         [](double x, double, int) { return x / 4; }, true},
        // Numbers far outside every element range must still saturate.
        {"AddHuge", [](CPUBuffer& a, const CPUBuffer&) { return a + 1e10; },
         [](double x, double, int c) { return x + first(c, 1e10); }},
        {"HugeSubtract", [](CPUBuffer& a, const CPUBuffer&) { return 1e10 - a; },
         [](double x, double, int c) { return first(c, 1e10) - x; }},
        {"MultiplyHuge", [](CPUBuffer& a, const CPUBuffer&) { return a * 1e6; },
         [](double x, double, int) { return x * 1e6; }},
        {"MultiplyNegative", [](CPUBuffer& a, const CPUBuffer&) { return a * -3.0; },
         [](double x, double, int) { return x * -3; }},
        {"DivideTiny", [](CPUBuffer& a, const CPUBuffer&) { return a / 1e-7; },
         [](double x, double, int) { return x / 1e-7; }},
        {"HugeDivide", [](CPUBuffer& a, const CPUBuffer&) { return -1e10 / a; },
         [q](double x, double, int) { return q(-1e10, x); }},
        {"SubtractHugeInPlace", [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a -= 1e10); },
         [](double x, double, int c) { return x - first(c, 1e10); }, true},
        {"MultiplyHugeInPlace", [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a *= 1e6); },
         [](double x, double, int) { return x * 1e6; }, true},
    };
}

std::vector<OpCase> bitCases() {
    const auto bits = [](double x) { return static_cast<unsigned>(x); };
    return {
        {"And", [](CPUBuffer& a, const CPUBuffer& b) { return a & b; },
         [=](double x, double y, int) { return bits(x) & bits(y); }},
        {"Or", [](CPUBuffer& a, const CPUBuffer& b) { return a | b; },
         [=](double x, double y, int) { return bits(x) | bits(y); }},
        {"Xor", [](CPUBuffer& a, const CPUBuffer& b) { return a ^ b; },
         [=](double x, double y, int) { return bits(x) ^ bits(y); }},
        {"AndByte", [](CPUBuffer& a, const CPUBuffer&) { return a & 0x5c; },
         [=](double x, double, int c) { return bits(x) & bits(first(c, 0x5c)); }},
        {"ByteAnd", [](CPUBuffer& a, const CPUBuffer&) { return 0x5c & a; },
         [=](double x, double, int c) { return bits(x) & bits(first(c, 0x5c)); }},
        {"OrByte", [](CPUBuffer& a, const CPUBuffer&) { return a | 0x5c; },
         [=](double x, double, int c) { return bits(x) | bits(first(c, 0x5c)); }},
        {"ByteOr", [](CPUBuffer& a, const CPUBuffer&) { return 0x5c | a; },
         [=](double x, double, int c) { return bits(x) | bits(first(c, 0x5c)); }},
        {"XorByte", [](CPUBuffer& a, const CPUBuffer&) { return a ^ 0x5c; },
         [=](double x, double, int c) { return bits(x) ^ bits(first(c, 0x5c)); }},
        {"ByteXor", [](CPUBuffer& a, const CPUBuffer&) { return 0x5c ^ a; },
         [=](double x, double, int c) { return bits(x) ^ bits(first(c, 0x5c)); }},
    };
}

std::vector<OpCase> compareCases() {
    const auto mask = [](bool holds) { return holds ? 255.0 : 0.0; };
    return {
        {"Equal", [](CPUBuffer& a, const CPUBuffer& b) { return a == b; },
         [=](double x, double y, int) { return mask(x == y); }},
        {"NotEqual", [](CPUBuffer& a, const CPUBuffer& b) { return a != b; },
         [=](double x, double y, int) { return mask(x != y); }},
        {"EqualScalar", [](CPUBuffer& a, const CPUBuffer&) { return a == 74.0; },
         [=](double x, double, int) { return mask(x == 74); }},
        {"ScalarEqual", [](CPUBuffer& a, const CPUBuffer&) { return 74.0 == a; },
         [=](double x, double, int) { return mask(x == 74); }},
        {"NotEqualScalar", [](CPUBuffer& a, const CPUBuffer&) { return a != 74.0; },
         [=](double x, double, int) { return mask(x != 74); }},
        {"ScalarNotEqual", [](CPUBuffer& a, const CPUBuffer&) { return 74.0 != a; },
         [=](double x, double, int) { return mask(x != 74); }},
    };
}

struct OperatorRun {
    OpCase op;
    PixelType pixelType;
    Layout layout;
    PixelType resultType;
};

void PrintTo(const OperatorRun& run, std::ostream* out) {
    *out << run.op.name << " on " << toOstreamString(run.pixelType);
}

std::string nameOf(const testing::TestParamInfo<OperatorRun>& info) {
    const char* layouts[] = {"Owned", "OddStride", "Subarea"};
    std::string type = toOstreamString(info.param.pixelType);
    type = type.substr(type.find(':') + 2);
    return info.param.op.name + "_" + type + "_" + layouts[static_cast<int>(info.param.layout)];
}

std::vector<OperatorRun> runs(const std::vector<PixelType>& types, bool comparison) {
    std::vector<OperatorRun> all;
    for (PixelType type : types) {
        const Depth depth = infoOf(type).depth;
        std::vector<OpCase> ops = comparison ? compareCases() : arithmeticCases(depth);
        if (!comparison && depth != Depth::f32 && type != PixelType::s16c1 && type != PixelType::s32c1) {
            const std::vector<OpCase> more = bitCases();
            ops.insert(ops.end(), more.begin(), more.end());
        }
        for (const OpCase& op : ops) {
            // New arithmetic results of s16c1 and s32c1 are refused (tested apart); compound forms work on
            // it.
            if (!comparison && (type == PixelType::s16c1 || type == PixelType::s32c1) && !op.compound) {
                continue;
            }
            for (Layout layout : {Layout::owned, Layout::oddStride, Layout::subarea}) {
                all.push_back({op, type, layout, comparison ? PixelType::u8c1 : type});
            }
        }
    }
    return all;
}

class CpuBufferOperator : public testing::TestWithParam<OperatorRun> {};

TEST_P(CpuBufferOperator, FollowsThePerElementRule) {
    const OperatorRun& run = GetParam();
    Operand a(run.pixelType, run.layout, 0);
    Operand b(run.pixelType, run.layout, 1);
    const std::vector<double> x = elementsOf(a.buffer);
    const std::vector<double> y = elementsOf(b.buffer);
    const std::vector<std::uint8_t> aOutside = a.outside();
    const std::uint8_t* aMemory = a.buffer.getData();
    const int aStride = a.buffer.getStride();

    const CPUBuffer result = run.op.run(a.buffer, b.buffer);

    ASSERT_EQ(result.getPixelType(), run.resultType);
    ASSERT_EQ(result.getSize(), (Size{kWidth, kHeight}));
    const TypeInfo& out = infoOf(run.resultType);
    const int channels = infoOf(run.pixelType).channels;
    std::vector<double> expected(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        std::uint8_t element[4];
        writeElement(element, out.depth, run.op.reference(x[i], y[i], static_cast<int>(i % channels)));
        expected[i] = readElement(element, out.depth);
    }
    const std::vector<double> actual = elementsOf(result);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (out.depth == Depth::f32) {
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << "element " << i << " of " << x[i] << ", " << y[i];
        } else {
            EXPECT_EQ(actual[i], expected[i]) << "element " << i << " of " << x[i] << ", " << y[i];
        }
    }
    if (run.op.compound) {
        EXPECT_EQ(a.buffer.getData(), aMemory);
        EXPECT_EQ(a.buffer.getStride(), aStride);
        EXPECT_EQ(elementsOf(a.buffer), actual);
    } else {
        EXPECT_EQ(elementsOf(a.buffer), x);
    }
    // Nothing is written between or around the rows of an operand.
    EXPECT_EQ(a.outside(), aOutside);
    EXPECT_EQ(elementsOf(b.buffer), y);
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, CpuBufferOperator,
                         testing::ValuesIn(runs({PixelType::u8c1, PixelType::u8c3, PixelType::u8c4,
                                                 PixelType::u16c1, PixelType::u16c2, PixelType::f32c1,
                                                 PixelType::f32c3, PixelType::s16c1, PixelType::s32c1},
                                                false)),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(Comparison, CpuBufferOperator,
                         testing::ValuesIn(runs({PixelType::u8c1, PixelType::u16c1, PixelType::f32c1,
                                                 PixelType::s16c1, PixelType::s32c1},
                                                true)),
                         nameOf);

CPUBuffer filled(PixelType pixelType, std::initializer_list<double> pixel, int width = 3, int height = 2) {
    CPUBuffer buffer(width, height, pixelType);
    const TypeInfo& info = infoOf(pixelType);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = 0;
            for (double value : pixel) {
                writeElement(buffer.getData(x, y) + c++ * elementSize(info.depth), info.depth, value);
            }
        }
    }
    return buffer;
}

// Every pixel of the buffer, as its first pixel.
std::vector<double> pixelOf(const CPUBuffer& buffer) {
    const std::vector<double> all = elementsOf(buffer);
    const auto channels = static_cast<std::size_t>(infoOf(buffer.getPixelType()).channels);
    const std::vector<double> first(all.begin(), all.begin() + channels);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], first[i % channels]) << "element " << i;
    }
    return first;
}

using Pixel = std::vector<double>;

TEST(CpuBufferOperators, SaturateAndMeetOnlyTheFirstChannelWithANumber) {
    const CPUBuffer a = filled(PixelType::u8c1, {200});
    const CPUBuffer b = filled(PixelType::u8c1, {100});
    EXPECT_EQ(pixelOf(a + b), Pixel{255});
    EXPECT_EQ(pixelOf(a - b), Pixel{100});
    EXPECT_EQ(pixelOf(b - a), Pixel{0});
    EXPECT_EQ(pixelOf(a * b), Pixel{255});
    EXPECT_EQ(pixelOf(a / b), Pixel{2});

    const CPUBuffer c = filled(PixelType::u8c3, {10, 20, 30});
    EXPECT_EQ(pixelOf(c + 5.0), (Pixel{15, 20, 30}));
    EXPECT_EQ(pixelOf(c * 2.0), (Pixel{20, 40, 60}));
    EXPECT_EQ(pixelOf(5.0 - c), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelOf(c & 15), (Pixel{10, 0, 0}));
    EXPECT_EQ(pixelOf(c | 1), (Pixel{11, 20, 30}));
    EXPECT_EQ(pixelOf(~c), (Pixel{245, 235, 225}));

    const CPUBuffer f = filled(PixelType::f32c1, {0.5});
    EXPECT_EQ(pixelOf(f == CPUBuffer(f)), Pixel{255});
    EXPECT_EQ(pixelOf(f != 1.5), Pixel{255});
    EXPECT_EQ(pixelOf(f != CPUBuffer(f)), Pixel{0});
}

TEST(CpuBufferOperators, NewResultsStartFreshAndCompoundFormsKeepTheirIdentity) {
    CPUBuffer a = filled(PixelType::u8c1, {255});
    a.setColorSpace(ColorSpaceType::gray);
    a.setFrameId({1234, 9});
    const CPUBuffer sum = a + 1.0;
    EXPECT_EQ(sum.getColorSpace(), ColorSpaceType::undefined);
    EXPECT_EQ(sum.getFrameIndex(), 0u);
    EXPECT_EQ(sum.getStride(), 16);

    a += 1.0;
    EXPECT_EQ(pixelOf(a), Pixel{255});
    EXPECT_EQ(a.getColorSpace(), ColorSpaceType::gray);
    EXPECT_EQ(a.getFrameId(), (FrameId{1234, 9}));
}

TEST(CpuBufferOperators, DividingFloatsByZeroGivesInfinityAndNaN) {
    CPUBuffer a(3, 1, PixelType::f32c1);
    const float values[] = {2.0f, -3.0f, 0.0f};
    std::memcpy(a.getData(), values, sizeof values);
    a /= 0.0;
    const std::vector<double> result = elementsOf(a);
    EXPECT_EQ(result[0], INFINITY);
    EXPECT_EQ(result[1], -INFINITY);
    EXPECT_TRUE(std::isnan(result[2]));
}

void expectCode(const std::function<void()>& operation, std::error_code code, const std::string& what) {
    try {
        operation();
        ADD_FAILURE() << what << ": no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), code) << what;
    }
}

TEST(CpuBufferOperators, MismatchedOperandsAreRefusedBeforeAnythingIsWritten) {
    const std::error_code invalid = std::make_error_code(std::errc::invalid_argument);
    CPUBuffer a = filled(PixelType::u8c1, {7});
    const std::vector<CPUBuffer> others = [] {
        std::vector<CPUBuffer> buffers;
        buffers.push_back(filled(PixelType::u8c1, {1}, 3, 3));
        buffers.push_back(filled(PixelType::u8c1, {1}, 2, 2));
        buffers.push_back(filled(PixelType::u16c1, {1}));
        return buffers;
    }();
    for (const CPUBuffer& b : others) {
        const std::vector<std::pair<std::string, std::function<void()>>> forms = {
            {"+", [&] { (void)(a + b); }}, {"-", [&] { (void)(a - b); }},   {"*", [&] { (void)(a * b); }},
            {"/", [&] { (void)(a / b); }}, {"==", [&] { (void)(a == b); }}, {"!=", [&] { (void)(a != b); }},
            {"&", [&] { (void)(a & b); }}, {"|", [&] { (void)(a | b); }},   {"^", [&] { (void)(a ^ b); }},
            {"+=", [&] { a += b; }},       {"-=", [&] { a -= b; }},         {"*=", [&] { a *= b; }},
            {"/=", [&] { a /= b; }},
        };
        for (const auto& [name, form] : forms) {
            expectCode(form, invalid, name + " with " + toOstreamString(b.getPixelType()));
        }
    }
    EXPECT_EQ(pixelOf(a), Pixel{7});
}

TEST(CpuBufferOperators, OperandsOpenCvCannotReadAreRefusedWithCodes) {
    const std::error_code invalid = std::make_error_code(std::errc::invalid_argument);
    // New arithmetic results exist only for the pixel types an OpenCV matrix converts back to.
    const CPUBuffer shorts = filled(PixelType::s16c1, {-5});
    expectCode([&] { (void)(shorts + shorts); }, invalid, "s16c1 sum");
    expectCode([&] { (void)(filled(PixelType::u8c2, {1, 2}) * 2.0); }, invalid, "u8c2 product");
    // The mask has one channel.
    expectCode(
        [&] {
            (void)(filled(PixelType::u8c3, {1, 2, 3}) == 1.0);
        },
        make_error_code(errc::unsupportedPixelType), "u8c3 comparison");
    // An empty buffer has no pixel type.
    CPUBuffer empty;
    expectCode([&] { (void)(empty + 1.0); }, invalid, "empty sum");
    expectCode([&] { empty *= 2.0; }, invalid, "empty product");

    std::vector<std::uint8_t> memory(64, 1);
    struct Attached {
        std::string name;
        std::size_t offset;
        int stride;
        PixelType pixelType;
    };
    for (const Attached& bad : {Attached{"stride shorter than a row", 0, 4, PixelType::u8c3},
                                Attached{"stride not a multiple of the element", 0, 7, PixelType::u16c1},
                                Attached{"memory not aligned to the element", 1, 8, PixelType::u16c1},
                                Attached{"negative stride", 0, -8, PixelType::u8c1}}) {
        CPUBuffer a(memory.data() + bad.offset, bad.stride, 2, 3, bad.pixelType);
        expectCode([&] { a += 1.0; }, invalid, bad.name);
        expectCode([&] { (void)(a | 1); }, invalid, bad.name);
    }
    EXPECT_EQ(memory, std::vector<std::uint8_t>(64, 1));
}

}  // namespace
}  // namespace morva::filterChain
