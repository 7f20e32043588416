// The OpenCL kernel-binary cache: names and ids, the file reader against damaged files, and building
// through the cache on the machine's OpenCL runtime (PoCL on CI).

#include <filter_chain/kernel_cache.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <filter_chain/cl_context.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <morva/filesystem.h>
#include <tkv_testing/log_capture.h>
#include <tkv_testing/temp_folder.h>

namespace morva::filterChain {
namespace {

using ::testing::HasSubstr;

morva::Bytes bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(KernelCache, NamesFollowProgramDeviceDriverAndSource) {
    const std::string source = "kernel void k() {}";
    const std::string sourceHash = createProgramSourceHash(bytesOf(source));
    EXPECT_EQ(sourceHash, fmt::format("{:x}", std::hash<std::string>{}(source)));

    OpenCLHardwareInfo device;
    device.vendorName = "Vendor";
    device.deviceVersion = "OpenCL 3.0 X";
    device.driverVersion = "5.0";
    device.deviceName = "not in the id";
    EXPECT_EQ(createKernelId("prog", {2, 1, 0}, "ab", device), "prog_2_1_0_Vendor_OpenCL 3.0 X_5.0_ab");
    EXPECT_EQ(createKernelId("prog", {-1, 0, 12}, "ab", device), "prog_-1_0_12_Vendor_OpenCL 3.0 X_5.0_ab");

    const std::string id = "prog_2_1_0_Vendor_OpenCL 3.0 X_5.0_ab";
    EXPECT_EQ(createKernelFilename(id, "ab"), fmt::format("{:x}ab.bin", std::hash<std::string>{}(id)));
}

TEST(KernelCache, FileRoundTripsAndRefusesDamage) {
    const std::string id = "prog_1_0_0_V_D_R_ab";
    const std::string binary(
        "\x7f"
        "ELF\0\1\2",
        7);
    const auto encoded = encodeKernelBinary(id, bytesOf(binary));
    ASSERT_EQ(encoded.size(), 27 + id.size() + binary.size());
    const auto decoded = decodeKernelBinary(encoded, id);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), binary);

    // Bytes after the checksum are ignored.
    auto longer = encoded;
    longer.push_back(1);
    EXPECT_TRUE(decodeKernelBinary(longer, id));

    const std::error_code refused = errc::openClKernelLoadFailed;
    EXPECT_EQ(decodeKernelBinary(encoded, "prog_1_0_0_V_D_R_ac").error(), refused);
    EXPECT_EQ(decodeKernelBinary(encoded, id + "x").error(), refused);
    EXPECT_EQ(decodeKernelBinary({}, id).error(), refused);
    for (std::size_t size = 0; size < encoded.size(); ++size) {
        EXPECT_EQ(decodeKernelBinary(morva::Bytes(encoded.data(), size), id).error(), refused) << size;
    }
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        if (at == 8 || at == 9 + id.size() || at == 18 + id.size()) {
            continue;  // separators are not checked
        }
        auto damaged = encoded;
        damaged[at] ^= 0x20;
        EXPECT_EQ(decodeKernelBinary(damaged, id).error(), refused) << at;
    }
}

TEST(KernelCache, LoadAndSaveReportFileErrors) {
    const auto missing = loadKernelBinary("/nonexistent/kernel.bin", "id");
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

    tkv_test::TempFolder folder("tkv-kcache");
    const std::string empty = folder.file("empty.bin");
    writeAll(empty, "");
    EXPECT_EQ(loadKernelBinary(empty, "id").error(), std::error_code(errc::openClKernelLoadFailed));
}

TEST(KernelCache, RecognisesAdreno530AndLater) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"OpenCL 2.0 Mali-G76", false},         {"OpenCL 2.0 Adreno(TM) 530", true},
        {"OpenCL 2.0 Adreno(TM) 640  ", true},  {"OpenCL 2.0 Adreno(TM) 506", false},
        {"OpenCL 2.0 Adreno(TM) 640 x", false}, {"OpenCL 2.0 adreno(TM) 640", false},
        {"OpenCL 2.0 Adreno(TM) 530abc", true}, {"OpenCL 2.0 Adreno", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAdreno530(c.text), c.expected) << c.text;
    }
    EXPECT_THAT(
        getDefaultBuildOptions(),
        ::testing::MatchesRegex("-cl-std=CL(1\\.2|2\\.0|3\\.0) -cl-fast-relaxed-math -cl-mad-enable"));
}

class KernelCacheBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CLContext::isSupported() || !context_.init(CL_DEVICE_TYPE_ALL, nullptr)) {
            GTEST_SKIP() << "no OpenCL platform";
        }
    }

    cl::Program build(const std::string& directory, bool& fromCache) {
        return buildCachedProgram(context_, "add", {1, 2, 3}, source_, "", directory, &fromCache);
    }
    std::string cachePath(const std::string& directory) const {
        const std::string hash = createProgramSourceHash(bytesOf(source_));
        const std::string id = createKernelId("add", {1, 2, 3}, hash, context_.getInfo(0, 0));
        return (morva::filesystem::toPath(directory) / createKernelFilename(id, hash)).string();
    }

    CLContext context_;
    const std::string source_ = "kernel void add(global int* a) { a[get_global_id(0)] += 1; }";
    tkv_test::TempFolder folder_{"tkv-kcache"};
};

TEST_F(KernelCacheBuild, SavesThenLoads) {
    const std::string directory = folder_.file("cache/nested");
    bool fromCache = true;
    build(directory, fromCache);
    EXPECT_FALSE(fromCache);
    const std::string path = cachePath(directory);
    const std::string saved = readAll(path);
    ASSERT_FALSE(saved.empty());

    const cl::Program cached = build(directory, fromCache);
    EXPECT_TRUE(fromCache);
    EXPECT_NO_THROW(cl::Kernel(cached, "add"));
    EXPECT_EQ(readAll(path), saved);
    // Nothing but the cache file stays in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);

    // Without a folder the cache is not touched.
    build("", fromCache);
    EXPECT_FALSE(fromCache);
}

TEST_F(KernelCacheBuild, BadFilesFallBackToSource) {
    const std::string directory = folder_.file("cache");
    bool fromCache = false;
    build(directory, fromCache);
    const std::string path = cachePath(directory);
    const std::string valid = readAll(path);
    const std::string hash = createProgramSourceHash(bytesOf(source_));
    const std::string id = createKernelId("add", {1, 2, 3}, hash, context_.getInfo(0, 0));
    const auto garbage = encodeKernelBinary(id, bytesOf("not a program binary"));

    std::string flipped = valid;
    flipped[flipped.size() / 2] ^= 0x01;
    const std::string cases[] = {valid.substr(0, valid.size() / 2), valid.substr(0, 5), flipped,
                                 std::string(garbage.begin(), garbage.end())};
    for (const auto& bad : cases) {
        writeAll(path, bad);
        tkv_test::LogCapture log(morva::LogLevel::warn);
        const cl::Program program = build(directory, fromCache);
        EXPECT_FALSE(fromCache);
        EXPECT_NO_THROW(cl::Kernel(program, "add"));
        ASSERT_EQ(log.Texts().size(), 1u);
        EXPECT_THAT(log.Texts()[0], HasSubstr("building from source"));
        // The rebuilt binary replaced the bad file.
        EXPECT_TRUE(loadKernelBinary(path, id));
    }
}

TEST_F(KernelCacheBuild, UnwritableFolderWarnsAndCompiles) {
    const std::string blocker = folder_.file("file");
    writeAll(blocker, "a file where the folder should be");
    tkv_test::LogCapture log(morva::LogLevel::warn);
    bool fromCache = true;
    const cl::Program program = build(blocker + "/cache", fromCache);
    EXPECT_FALSE(fromCache);
    EXPECT_NO_THROW(cl::Kernel(program, "add"));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_THAT(log.Texts()[0], HasSubstr("not written"));

    // A bare file name has no folder to create; nothing is written.
    EXPECT_EQ(saveKernelBinary("kernel-cache-test.bin", "id", program), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(std::filesystem::exists("kernel-cache-test.bin"));
}

TEST_F(KernelCacheBuild, SourceThatDoesNotBuildThrows) {
    EXPECT_THROW(
        buildCachedProgram(context_, "bad", {1, 0, 0}, "kernel void broken( {", "", folder_.file("c")),
        cl::BuildError);
}

}  // namespace
}  // namespace morva::filterChain
