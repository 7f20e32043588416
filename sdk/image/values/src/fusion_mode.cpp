#include <image/fusion_mode.h>

#include <ostream>

namespace morva::image {

std::ostream& operator<<(std::ostream& out, FusionMode mode) {
    switch (mode) {
        case FusionMode::thermalOnly:
            return out << "FusionMode::thermalOnly";
        case FusionMode::visualOnly:
            return out << "FusionMode::visualOnly";
        case FusionMode::blending:
            return out << "FusionMode::blending";
        case FusionMode::wyr:
            return out << "FusionMode::wyr";
        case FusionMode::thermalFusion:
            return out << "FusionMode::thermalFusion";
        case FusionMode::pictureInPicture:
            return out << "FusionMode::pictureInPicture";
        case FusionMode::colorNightVision:
            return out << "FusionMode::colorNightVision";
    }
    return out << "Unknown FusionMode";
}

}  // namespace morva::image
