#include <morva/errors.h>

#include <string>

namespace morva {
namespace {

class CommonCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "Morva"; }
    std::string message(int code) const override {
        return code == static_cast<int>(errcode::internalError) ? "Internal error" : "Unknown Morva error";
    }
};

}  // namespace

const std::error_category& commonCategory() noexcept {
    static const CommonCategory category;
    return category;
}

std::error_code make_error_code(errcode code) noexcept {
    return {static_cast<int>(code), commonCategory()};
}

}  // namespace morva

namespace morva::live {
namespace {

class CameraCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "camera"; }

    std::string message(int code) const override {
        switch (static_cast<errc>(code)) {
            case errc::connectionTimeout:
                return "Connection timed out";
            case errc::invalidLoginCredentials:
                return "Invalid login credentials";
            case errc::invalidIdentity:
                return "Provided identity was invalid";
            case errc::internalError:
                return "Internal camera error";
            case errc::notConnected:
                return "Camera is not connected";
            case errc::alreadyStreaming:
                return "Camera is already streaming";
            case errc::unsupportedCameraType:
                return "Unsupported camera type";
            case errc::unsupportedPalette:
                return "The specified palette cannot be set for the particular camera. Make sure to use "
                       "RemoteControl::Palette::availablePalettes property to get palettes supported by this "
                       "camera.";
            case errc::maxMeasurementsReached:
                return "The number of remote measurements of this type has reached maximum.";
            case errc::lineOrientationChange:
                return "Once added remote measurement line cannot change it's orientation.";
            case errc::measurementNotSupported:
                return "Remote measurement of this type is not supported.";
            case errc::upgradingFirmware:
                return "Camera is upgrading firmware.";
            case errc::invalidModeForUpgrade:
                return "Camera is in invalid mode for upgrading firmware. Only UPGRADE mode is acceptable.";
            case errc::corruptFrame:
                return "Received frame is corrupt.";
            case errc::nucInProgress:
                return "A NUC/FFC is in progress.";
            case errc::socketInitError:
                return "Socket initialization error.";
            case errc::socketConnectError:
                return "Socket connection error.";
            case errc::resTreeInitError:
                return "Failed to initialize res tree.";
        }
        return "Unknown connection error";
    }

    // Generic equivalents where one plainly exists; the C interface's conditions are built on these.
    std::error_condition default_error_condition(int code) const noexcept override {
        switch (static_cast<errc>(code)) {
            case errc::connectionTimeout:
                return std::errc::timed_out;
            case errc::invalidLoginCredentials:
                return std::errc::permission_denied;
            case errc::notConnected:
                return std::errc::not_connected;
            case errc::alreadyStreaming:
                return std::errc::device_or_resource_busy;
            case errc::unsupportedCameraType:
                return std::errc::operation_not_supported;
            case errc::unsupportedPalette:
                return std::errc::invalid_argument;
            case errc::maxMeasurementsReached:
                return std::errc::no_buffer_space;
            case errc::lineOrientationChange:
                return std::errc::invalid_argument;
            case errc::measurementNotSupported:
                return std::errc::operation_not_supported;
            case errc::upgradingFirmware:
                return std::errc::device_or_resource_busy;
            case errc::invalidModeForUpgrade:
                return std::errc::operation_not_permitted;
            case errc::corruptFrame:
                return std::errc::bad_message;
            case errc::nucInProgress:
                return std::errc::device_or_resource_busy;
            case errc::socketInitError:
                return std::errc::io_error;
            case errc::socketConnectError:
                return std::errc::connection_refused;
            case errc::resTreeInitError:
                return std::errc::io_error;
            default:
                return {code, *this};
        }
    }
};

}  // namespace

const std::error_category& cameraCategory() noexcept {
    static const CameraCategory category;
    return category;
}

std::error_code make_error_code(errc code) noexcept {
    return {static_cast<int>(code), cameraCategory()};
}

}  // namespace morva::live
