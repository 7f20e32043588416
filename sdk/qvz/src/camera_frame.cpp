#include <qvz/camera_frame.h>

namespace morva::qvz {

std::string_view to_string(QvzFrameStatus status) noexcept {
    switch (status) {
        case QvzFrameStatus::ok:
            return "ok";
        case QvzFrameStatus::frameInvalid:
            return "frameInvalid";
        case QvzFrameStatus::decompressionFailed:
            return "decompressionFailed";
        case QvzFrameStatus::metadataMissing:
            return "metadataMissing";
        case QvzFrameStatus::radiometryMissing:
            return "radiometryMissing";
        case QvzFrameStatus::compressedHeaderInvalid:
            return "compressedHeaderInvalid";
        case QvzFrameStatus::frameTooShort:
            return "frameTooShort";
        case QvzFrameStatus::frameSkipped:
            return "frameSkipped";
    }
    return "unknown";
}

}  // namespace morva::qvz
