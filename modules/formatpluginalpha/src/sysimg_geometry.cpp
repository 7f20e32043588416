// SysImg geometry and measurement recalculation: quarter turns and flips of the buffer's pixel parts and of
// the system image, the measurements' frame rectangle, and the serialised recalculation.

#include <formats/alpha/sysimg.h>

#include <stdexcept>

#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_recalc.h>
#include <imagefile/pixel_transform.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>

namespace morva::formats::alpha {

namespace {

// Every recalculation of every image in the process runs alone; taken before an adapter's IR mutex.
Mutex measureCalcMutex;

// The tagged parts that follow a geometry change, in this order.
constexpr QVZ_TAG_MAIN_T kGeometryTags[] = {static_cast<QVZ_TAG_MAIN_T>(1), static_cast<QVZ_TAG_MAIN_T>(16),
                                            static_cast<QVZ_TAG_MAIN_T>(14), static_cast<QVZ_TAG_MAIN_T>(40),
                                            static_cast<QVZ_TAG_MAIN_T>(47)};
constexpr int kUnstableImage = 0x40;
constexpr int kStateUnstable = 6;

// Transforms the buffer's parts that follow the geometry; a part the transform refuses stays as it was.
template <typename Transform>
void transformParts(VEXO::CImageBuffer& buffer, Transform&& transform) {
    const auto replace = [&](auto key, std::uint16_t subTag, const VEXO::CResourceValue& source, auto add) {
        VEXO::CResourceValue result(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned version = 0;
        if (transform(source, result) != VEXO::RES_OK ||
            result.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE) !=
                VEXO::RES_OK ||
            bytes == nullptr) {
            return;
        }
        // Copied before the old part (which the source may be) goes.
        std::vector<char> block(bytes, bytes + size);
        buffer.RemovePart(key);
        add(block.data(), size, source.GetRevision() != 0 ? source.GetRevision() : version, subTag);
    };
    for (const auto tag : kGeometryTags) {
        VEXO::CResourceValue* value = nullptr;
        std::uint16_t subTag = 0;
        if (buffer.GetPartValue(tag, value, &subTag) == VEXO::RES_OK && value != nullptr) {
            replace(tag, subTag, VEXO::CResourceValue(*value),
                    [&](const char* data, unsigned size, unsigned version, std::uint16_t sub) {
                        buffer.AddPart(tag, sub, data, size, version, VEXO::CResourceValue::COPY_OWN);
                    });
        }
    }
    VEXO::CResourceValue* picture = nullptr;
    if (buffer.GetPartValue(VEXO::CImageBuffer::PART_VISUAL_PIXELS, picture) == VEXO::RES_OK &&
        picture != nullptr) {
        replace(VEXO::CImageBuffer::PART_VISUAL_PIXELS, 0, VEXO::CResourceValue(*picture),
                [&](const char* data, unsigned size, unsigned version, std::uint16_t) {
                    buffer.AddPart(VEXO::CImageBuffer::PART_VISUAL_PIXELS, data, size, version,
                                   VEXO::CResourceValue::COPY_OWN);
                });
    }
}

}  // namespace

void SysImg::rotateImage(RotationAngle angle) {
    if (angle == RotationAngle::degrees180) {
        flipImage(FlipType::verticalHorizontal);
        return;
    }
    if (angle != RotationAngle::degrees90 && angle != RotationAngle::degrees270) {
        throw std::invalid_argument("Image can only be rotated 90, 180 or 270 degrees");
    }
    const int degrees = angle == RotationAngle::degrees90 ? 90 : -90;
    transformParts(*mImageBuffer, [&](const VEXO::CResourceValue& source, VEXO::CResourceValue& result) {
        return ::RotateImage(source, degrees, result);
    });
    getSystemImage()->SetRotate(degrees);
    measurementsFollowGeometry();
}

void SysImg::flipImage(FlipType flip) {
    const int type = static_cast<int>(flip);
    if (type < 1 || type > 3) {
        return;
    }
    transformParts(*mImageBuffer, [&](const VEXO::CResourceValue& source, VEXO::CResourceValue& result) {
        return ::FlipImage(source, type, result);
    });
    getSystemImage()->SetFlip(type);
    measurementsFollowGeometry();
}

void SysImg::measurementsFollowGeometry() {
    if (auto* measure = getMeasureData()) {
        measure->UpdateInsertCount();
    }
    recalcMeasure();
}

VEXO::CVexoRect SysImg::getCurrentImageRect(bool visual) const {
    const auto* distr = basicPart()->GetDistrData();
    const bool useVisual = visual || distr->visualImage != 0;
    const auto* pixels =
        dynamic_cast<const CPixelPartBase*>(part(useVisual ? SYSIMG_VISUAL_PIXEL_DATA : SYSIMG_PIXEL_DATA));
    const auto* header = pixels != nullptr ? pixels->GetGeometricInfo() : nullptr;
    VEXO::CVexoRect rect;
    if (header == nullptr) {
        rect.Set(0, 0, 0, 0);
    } else {
        rect.Set(0, 0, header->imageWidth - 1, header->imageHeight - 1);
    }
    return rect;
}

void SysImg::updateMeasureRect() {
    if (auto* measure = getMeasureData()) {
        measure->SetFramebufRect(getCurrentImageRect(false));
    }
}

void SysImg::recalcMeasure() {
    auto* measure = getMeasureData();
    if (measure == nullptr) {
        return;
    }
    const bool unstable = (basicPart()->GetDistrData()->errStatus & kUnstableImage) != 0;
    measure->SetMFROverride(static_cast<MFR_RES_STATE_T>(unstable ? kStateUnstable : 0));
    measure->UpdateInsertCount();
    MutexLock global(measureCalcMutex);
    MutexLock own(mIrMutex);
    mRecalc->Recalc(true);
}

}  // namespace morva::formats::alpha
