#pragma once
// Compiled OpenCL programs kept on disk, one file per program and device description, so later runs load
// the binary instead of compiling the source again. A cache file is
//   L (8 bytes) 0x0A id (L bytes) 0x0A N (8 bytes) 0x0A binary (N bytes) checksum (8 bytes)
// with machine-order unsigned integers; the checksum covers the id and the binary. Files are written under
// a temporary name and renamed, so a reader never sees half a file. Nothing here keeps state.

#include <string>
#include <system_error>
#include <vector>

#include <filter_chain/opencl_hardware_info.h>
#include <morva/result.h>
#include <morva/span.h>
#include <morva/version.h>

namespace cl {
class Program;
}  // namespace cl

namespace morva::filterChain {

class CLContext;

// The byte hash of the source as lower-case hexadecimal without prefix or leading zeros.
std::string createProgramSourceHash(morva::span<const unsigned char> source);

// name_major_minor_patch_vendor_deviceVersion_driverVersion_sourceHash for the given device.
std::string createKernelId(const std::string& programName, const morva::Version& programVersion,
                           const std::string& sourceHash, const OpenCLHardwareInfo& device);
// The same for the device the hardware configuration found (empty device texts when it found none).
std::string createKernelId(const std::string& programName, const morva::Version& programVersion,
                           const std::string& sourceHash);

// The hash text of the id followed by the source hash and ".bin"; no directory.
std::string createKernelFilename(const std::string& kernelId, const std::string& sourceHash);

// The cache file's bytes for an id and a binary.
std::vector<unsigned char> encodeKernelBinary(const std::string& kernelId, morva::Bytes binary);
// The binary of a cache file's bytes. Error 33 (openClKernelLoadFailed) for another id, a length beyond the
// bytes there are, a missing or wrong checksum.
morva::Result<std::vector<unsigned char>> decodeKernelBinary(morva::Bytes file, const std::string& kernelId);

// The file's binary; a missing or unreadable file gives its system error (ENOENT when missing), a bad file
// error 33 as above.
morva::Result<std::vector<unsigned char>> loadKernelBinary(const std::string& path,
                                                           const std::string& kernelId);
// Writes the binary of the program's last device (creating the folder); the error of the first step that
// failed (ENOENT for a bare file name), an OpenCL status in the "OpenCL" category.
std::error_code saveKernelBinary(const std::string& path, const std::string& kernelId,
                                 const cl::Program& program);

// The hardware configuration's kernel folder when its cache switch is on, else empty.
std::string getKernelCacheDirectory();

// Builds the source for device 0 of platform 0 of a ready context. With a cache folder the binary is
// loaded from there when a valid file exists (fromCache then true); a missing, bad or unbuildable file
// falls back to the source, whose binary is then saved. A cache that cannot be written is logged as a
// warning. cl::BuildError when the source does not build, std::invalid_argument for a context without a
// device.
cl::Program buildCachedProgram(const CLContext& context, const std::string& programName,
                               const morva::Version& programVersion, const std::string& source,
                               const std::string& options, const std::string& cacheDirectory,
                               bool* fromCache = nullptr);

// "-cl-std=CL<1.2|2.0|3.0> -cl-fast-relaxed-math -cl-mad-enable" for the configuration's OpenCL major
// version, with " -DUSE_MAX_CONSTANT_SIZE_ATTRIBUTE" on an Adreno 530 or later.
std::string getDefaultBuildOptions();
// Whether a device version text names an Adreno whose model (the text's last word) is 530 or more.
bool isAdreno530(const std::string& deviceVersionText);

}  // namespace morva::filterChain
