#include <filter_chain/kernel_cache.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/hardware_configuration.h>
#include <filter_chain/opencl.h>
#include <fmt/format.h>
#include <morva/filesystem.h>
#include <morva/log.h>

namespace morva::filterChain {
namespace {

// What std::hash<std::string> uses on 64-bit GNU systems, so names stay those of earlier caches.
constexpr std::size_t hashSeed = 0xc70f6907u;
constexpr unsigned char separator = 0x0A;
constexpr std::size_t lengthSize = sizeof(std::uint64_t);

std::string hashText(const void* bytes, std::size_t size) {
    return fmt::format("{:x}", std::_Hash_bytes(bytes, size, hashSeed));
}

// FNV-1a over the id and the binary: catches files damaged after the rename.
std::uint64_t checksum(const std::string& kernelId, morva::Bytes binary) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3u;
    };
    for (const char c : kernelId) {
        mix(static_cast<unsigned char>(c));
    }
    for (const std::uint8_t byte : binary) {
        mix(byte);
    }
    return hash;
}

void appendNumber(std::vector<unsigned char>& out, std::uint64_t value) {
    unsigned char bytes[lengthSize];
    std::memcpy(bytes, &value, lengthSize);
    out.insert(out.end(), bytes, bytes + lengthSize);
}

// Reads the cache file front to back; every length is checked against what is left.
class FileReader {
public:
    explicit FileReader(morva::Bytes bytes) : bytes_(bytes) {}

    std::optional<morva::Bytes> take(std::uint64_t count) {
        if (count > bytes_.size() - offset_) {
            return std::nullopt;
        }
        const morva::Bytes part = bytes_.subspan(offset_, static_cast<std::size_t>(count));
        offset_ += static_cast<std::size_t>(count);
        return part;
    }
    std::optional<std::uint64_t> number() {
        const auto part = take(lengthSize);
        if (!part) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, part->data(), lengthSize);
        return value;
    }
    bool skipSeparator() { return take(1).has_value(); }

private:
    morva::Bytes bytes_;
    std::size_t offset_ = 0;
};

morva::Bytes asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A name in the same folder that no other writer of this process or another one uses at the same time.
std::filesystem::path temporaryPath(const std::filesystem::path& path) {
    static std::atomic<unsigned long long> counter{0};
    std::filesystem::path temporary = path;
    temporary += fmt::format(".{}.{}.tmp", ::getpid(), counter.fetch_add(1));
    return temporary;
}

std::error_code writeAtomically(const std::filesystem::path& path, morva::Bytes bytes) {
    const std::filesystem::path temporary = temporaryPath(path);
    std::error_code error = morva::filesystem::writeFile(temporary, bytes);
    if (!error) {
        std::filesystem::rename(temporary, path, error);
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return error;
}

}  // namespace

std::string createProgramSourceHash(morva::span<const unsigned char> source) {
    return hashText(source.data(), source.size());
}

std::string createKernelId(const std::string& programName, const morva::Version& programVersion,
                           const std::string& sourceHash, const OpenCLHardwareInfo& device) {
    return fmt::format("{}_{}_{}_{}_{}_{}_{}_{}", programName, programVersion.major, programVersion.minor,
                       programVersion.patch, device.vendorName, device.deviceVersion, device.driverVersion,
                       sourceHash);
}

std::string createKernelId(const std::string& programName, const morva::Version& programVersion,
                           const std::string& sourceHash) {
    const auto device = HardwareConfiguration::instance().getOpenClHardwareInfo();
    return createKernelId(programName, programVersion, sourceHash, device.value_or(OpenCLHardwareInfo{}));
}

std::string createKernelFilename(const std::string& kernelId, const std::string& sourceHash) {
    return hashText(kernelId.data(), kernelId.size()) + sourceHash + ".bin";
}

std::vector<unsigned char> encodeKernelBinary(const std::string& kernelId, morva::Bytes binary) {
    std::vector<unsigned char> out;
    out.reserve(3 * lengthSize + 3 + kernelId.size() + binary.size());
    appendNumber(out, kernelId.size());
    out.push_back(separator);
    out.insert(out.end(), kernelId.begin(), kernelId.end());
    out.push_back(separator);
    appendNumber(out, binary.size());
    out.push_back(separator);
    out.insert(out.end(), binary.begin(), binary.end());
    appendNumber(out, checksum(kernelId, binary));
    return out;
}

morva::Result<std::vector<unsigned char>> decodeKernelBinary(morva::Bytes file, const std::string& kernelId) {
    FileReader reader(file);
    const auto idLength = reader.number();
    if (!idLength || !reader.skipSeparator()) {
        return errc::openClKernelLoadFailed;
    }
    const auto id = reader.take(*idLength);
    if (!id || !std::equal(id->begin(), id->end(), kernelId.begin(), kernelId.end(),
                           [](std::uint8_t a, char b) { return a == static_cast<unsigned char>(b); })) {
        return errc::openClKernelLoadFailed;
    }
    if (!reader.skipSeparator()) {
        return errc::openClKernelLoadFailed;
    }
    const auto binaryLength = reader.number();
    if (!binaryLength || !reader.skipSeparator()) {
        return errc::openClKernelLoadFailed;
    }
    const auto binary = reader.take(*binaryLength);
    if (!binary) {
        return errc::openClKernelLoadFailed;
    }
    const auto stored = reader.number();
    if (!stored || *stored != checksum(kernelId, *binary)) {
        return errc::openClKernelLoadFailed;
    }
    return std::vector<unsigned char>(binary->begin(), binary->end());
}

morva::Result<std::vector<unsigned char>> loadKernelBinary(const std::string& path,
                                                           const std::string& kernelId) {
    auto file = morva::filesystem::readFileU8(morva::filesystem::toPath(path));
    if (!file) {
        return file.error();
    }
    return decodeKernelBinary(*file, kernelId);
}

std::error_code saveKernelBinary(const std::string& path, const std::string& kernelId,
                                 const cl::Program& program) {
    std::vector<std::vector<unsigned char>> binaries;
    try {
        binaries = program.getInfo<CL_PROGRAM_BINARIES>();
    } catch (const cl::Error& error) {
        return make_cl_error_code(error.err());
    }
    if (binaries.empty()) {
        return {};
    }
    const std::filesystem::path file = morva::filesystem::toPath(path);
    if (const auto error = morva::filesystem::createDirectories(file.parent_path())) {
        return error;
    }
    return writeAtomically(file, encodeKernelBinary(kernelId, binaries.back()));
}

std::string getKernelCacheDirectory() {
    const HardwareConfiguration& configuration = HardwareConfiguration::instance();
    return configuration.getTryCacheOpenCLKernels() ? configuration.getOpenCLKernelPath() : std::string();
}

cl::Program buildCachedProgram(const CLContext& context, const std::string& programName,
                               const morva::Version& programVersion, const std::string& source,
                               const std::string& options, const std::string& cacheDirectory,
                               bool* fromCache) {
    const cl::Context* clContext = context.getContext(0);
    const cl::Device* device = context.getDevice(0, 0);
    if (fromCache != nullptr) {
        *fromCache = false;
    }
    if (clContext == nullptr || device == nullptr) {
        throw std::invalid_argument("buildCachedProgram: the OpenCL context has no device");
    }
    const auto buildFromSource = [&] {
        cl::Program program(*clContext, source);
        program.build(std::vector<cl::Device>{*device}, options.c_str());
        return program;
    };
    if (cacheDirectory.empty()) {
        return buildFromSource();
    }
    const std::string sourceHash = createProgramSourceHash(asBytes(source));
    const std::string kernelId =
        createKernelId(programName, programVersion, sourceHash, context.getInfo(0, 0));
    const std::string path = morva::filesystem::toUtf8(morva::filesystem::join(
        morva::filesystem::toPath(cacheDirectory), createKernelFilename(kernelId, sourceHash)));

    const auto binary = loadKernelBinary(path, kernelId);
    if (binary) {
        try {
            cl::Program program(*clContext, std::vector<cl::Device>{*device}, cl::Program::Binaries{*binary});
            program.build(std::vector<cl::Device>{*device}, options.c_str());
            if (fromCache != nullptr) {
                *fromCache = true;
            }
            return program;
        } catch (const cl::Error& error) {
            log::warn("OpenCL program {}: cached binary {} not usable ({}); building from source",
                      programName, path, getOpenCLStrError(error.err()));
        }
    } else if (binary.error() != std::errc::no_such_file_or_directory &&
               binary.error() != std::errc::not_a_directory) {
        log::warn("OpenCL program {}: cached binary {} not loaded ({}); building from source", programName,
                  path, binary.error().message());
    }
    cl::Program program = buildFromSource();
    if (const auto error = saveKernelBinary(path, kernelId, program)) {
        log::warn("OpenCL program {}: kernel cache {} not written ({})", programName, path, error.message());
    }
    return program;
}

std::string getDefaultBuildOptions() {
    const HardwareConfiguration& configuration = HardwareConfiguration::instance();
    const int major = configuration.getOpenClVersion().value_or(morva::Version{}).major;
    std::string options = major <= 1 ? "-cl-std=CL1.2" : major == 2 ? "-cl-std=CL2.0" : "-cl-std=CL3.0";
    options += " -cl-fast-relaxed-math -cl-mad-enable";
    const auto device = configuration.getOpenClHardwareInfo();
    if (device && isAdreno530(device->deviceVersion)) {
        options += " -DUSE_MAX_CONSTANT_SIZE_ATTRIBUTE";
    }
    return options;
}

bool isAdreno530(const std::string& deviceVersionText) {
    const std::size_t start = deviceVersionText.find("Adreno");
    if (start == std::string::npos) {
        return false;
    }
    std::istringstream words(deviceVersionText.substr(start));
    std::string word;
    int model = 0;
    while (words >> word) {
        std::istringstream number(word);
        if (!(number >> model)) {
            model = 0;
        }
    }
    return model >= 530;
}

}  // namespace morva::filterChain
