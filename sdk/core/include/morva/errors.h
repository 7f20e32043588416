#pragma once
// The SDK's common error category ("Morva") and the camera category ("camera") whose codes the C interface
// reports.

#include <system_error>

namespace morva {

enum class errcode : int { internalError = 1 };

const std::error_category& commonCategory() noexcept;
std::error_code make_error_code(errcode code) noexcept;

}  // namespace morva

namespace morva::live {

enum class errc : int {
    connectionTimeout = 1,
    invalidLoginCredentials = 2,
    invalidIdentity = 3,
    internalError = 4,
    notConnected = 5,
    alreadyStreaming = 6,
    unsupportedCameraType = 7,
    unsupportedPalette = 8,
    maxMeasurementsReached = 9,
    lineOrientationChange = 10,
    measurementNotSupported = 11,
    upgradingFirmware = 12,
    invalidModeForUpgrade = 13,
    corruptFrame = 14,
    nucInProgress = 15,
    socketInitError = 16,
    socketConnectError = 17,
    resTreeInitError = 18,
};

const std::error_category& cameraCategory() noexcept;
std::error_code make_error_code(errc code) noexcept;

}  // namespace morva::live

template <>
struct std::is_error_code_enum<morva::errcode> : std::true_type {};
template <>
struct std::is_error_code_enum<morva::live::errc> : std::true_type {};
