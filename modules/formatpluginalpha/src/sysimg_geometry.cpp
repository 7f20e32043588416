// SysImg geometry and measurement recalculation: quarter turns, flips and crops of the buffer's pixel parts
// and of the system image, the measurements' frame rectangle and lines, and the serialised recalculation.

#include <formats/alpha/sysimg.h>

#include <algorithm>
#include <stdexcept>

#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_recalc.h>
#include <imagefile/pixel_transform.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>

namespace morva::formats::alpha {

Mutex SysImg::sMeasureCalcMutex;

namespace {

// The tagged parts that follow a geometry change, in this order.
constexpr QVZ_TAG_MAIN_T kGeometryTags[] = {static_cast<QVZ_TAG_MAIN_T>(1), static_cast<QVZ_TAG_MAIN_T>(16),
                                            static_cast<QVZ_TAG_MAIN_T>(14), static_cast<QVZ_TAG_MAIN_T>(40),
                                            static_cast<QVZ_TAG_MAIN_T>(47)};
constexpr int kUnstableImage = 0x40;
constexpr int kStateUnstable = 6;
constexpr unsigned kLineCount = 8;
constexpr LATCH_MODE_T kLatchRecalc = 1;

// A transformed block waiting to replace the buffer's first part of its kind (and main tag).
struct Replacement {
    VEXO::CImageBuffer::PART_TYPE_T type = VEXO::CImageBuffer::PART_QVZ_TAG;
    QVZ_TAG_MAIN_T tag{};
    std::uint16_t subTag = 0;
    VEXO::CResourceValue value{VEXO::CResourceValue::RES_VAL_TRANSPARENT};
};

// Drops the parts appended after the first `count` visible ones.
void dropAppended(VEXO::CImageBuffer& buffer, unsigned count) {
    while (buffer.GetNumParts() > count) {
        buffer.RemovePart(buffer.GetNumParts() - 1);
    }
}

}  // namespace

std::error_code SysImg::transformGeometry(
    function_ref<VEXO::RESULT(const VEXO::CResourceValue&, VEXO::CResourceValue&)> transform,
    function_ref<VEXO::RESULT()> tellSystemImage) {
    auto& buffer = *mImageBuffer;
    std::vector<Replacement> replacements;
    const auto transformPart = [&](const VEXO::CResourceValue& source, Replacement replacement) {
        auto& added = replacements.emplace_back(std::move(replacement));
        return transform(source, added.value);
    };
    for (const auto tag : kGeometryTags) {
        VEXO::CResourceValue* value = nullptr;
        std::uint16_t subTag = 0;
        if (buffer.GetPartValue(tag, value, &subTag) != VEXO::RES_OK || value == nullptr) {
            continue;
        }
        if (const auto result = transformPart(*value, {VEXO::CImageBuffer::PART_QVZ_TAG, tag, subTag});
            result != VEXO::RES_OK) {
            return make_error_code(result);
        }
    }
    VEXO::CResourceValue* picture = nullptr;
    if (buffer.GetPartValue(VEXO::CImageBuffer::PART_VISUAL_PIXELS, picture) == VEXO::RES_OK &&
        picture != nullptr) {
        if (const auto result = transformPart(*picture, {VEXO::CImageBuffer::PART_VISUAL_PIXELS});
            result != VEXO::RES_OK) {
            return make_error_code(result);
        }
    }

    // Every part transformed: the new blocks go in behind the old ones, so a refused one can be taken out
    // again and the old parts are still the first of their kind.
    const unsigned partsBefore = buffer.GetNumParts();
    for (auto& replacement : replacements) {
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned version = 0;
        auto result =
            replacement.value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE);
        if (result == VEXO::RES_OK && bytes == nullptr) {
            result = VEXO::ERR_BAD_DATA;
        }
        if (result == VEXO::RES_OK) {
            // The buffer takes the block over; the temporary value only refers to it from now on.
            replacement.value.ReinterpretCopyType(VEXO::CResourceValue::COPY_REFERENCE);
            result = replacement.type == VEXO::CImageBuffer::PART_QVZ_TAG
                         ? buffer.AddPart(replacement.tag, replacement.subTag, bytes, size, version,
                                          VEXO::CResourceValue::COPY_TAKE_OVER)
                         : buffer.AddPart(replacement.type, bytes, size, version,
                                          VEXO::CResourceValue::COPY_TAKE_OVER);
        }
        if (result != VEXO::RES_OK) {
            dropAppended(buffer, partsBefore);
            return make_error_code(result);
        }
    }
    if (const auto result = tellSystemImage(); result != VEXO::RES_OK) {
        dropAppended(buffer, partsBefore);
        return make_error_code(result);
    }
    for (const auto& replacement : replacements) {
        if (replacement.type == VEXO::CImageBuffer::PART_QVZ_TAG) {
            buffer.RemovePart(replacement.tag);
        } else {
            buffer.RemovePart(replacement.type);
        }
    }
    measurementsFollowGeometry();
    return {};
}

std::error_code SysImg::rotateImage(RotationAngle angle) {
    if (angle == RotationAngle::degrees180) {
        return flipImage(FlipType::verticalHorizontal);
    }
    if (angle != RotationAngle::degrees90 && angle != RotationAngle::degrees270) {
        throw std::invalid_argument("Image can only be rotated 90, 180 or 270 degrees");
    }
    const int degrees = angle == RotationAngle::degrees90 ? 90 : -90;
    return transformGeometry(
        [&](const VEXO::CResourceValue& source, VEXO::CResourceValue& result) {
            return ::RotateImage(source, degrees, result);
        },
        [&] { return getSystemImage()->SetRotate(degrees); });
}

std::error_code SysImg::flipImage(FlipType flip) {
    if (flip == FlipType::none) {
        return {};
    }
    const int type = static_cast<int>(flip);
    if (type < 1 || type > 3) {
        throw std::invalid_argument("Image can only be flipped vertically, horizontally or both");
    }
    return transformGeometry([&](const VEXO::CResourceValue& source,
                                 VEXO::CResourceValue& result) { return ::FlipImage(source, type, result); },
                             [&] { return getSystemImage()->SetFlip(type); });
}

std::error_code SysImg::cropImage(double scaleX, double scaleY, double offsetX, double offsetY) {
    return transformGeometry(
        [&](const VEXO::CResourceValue& source, VEXO::CResourceValue& result) {
            return ::CropImage(source, scaleX, scaleY, offsetX, offsetY, result);
        },
        [&] { return getSystemImage()->SetCrop(scaleX, scaleY, offsetX, offsetY); });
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

void SysImg::checkLineMeasurements() {
    auto* measure = getMeasureData();
    if (measure == nullptr) {
        return;
    }
    // The last column and row: the record refuses an end point on the width or height itself.
    const auto rect = getCurrentImageRect(false);
    const int lastX = rect.right - rect.left;
    const int lastY = rect.bottom - rect.top;
    for (unsigned id = 1; id <= kLineCount; ++id) {
        bool active = false;
        auto* line = measure->GetMLine(id, active);
        if (line == nullptr) {
            continue;
        }
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        unsigned cursor = 0;
        line->GetPos(x1, y1, x2, y2, cursor);
        x1 = std::clamp(x1, 0, lastX);
        x2 = std::clamp(x2, 0, lastX);
        y1 = std::clamp(y1, 0, lastY);
        y2 = std::clamp(y2, 0, lastY);
        line->SetPos(x1, y1, x2, y2, 0);
        if (x1 == x2 && y1 == y2) {
            line->SetActive(false);
        }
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
    MutexLock global(sMeasureCalcMutex);
    recalcUnderIrMutex();
}

void SysImg::recalcUnderIrMutex() {
    MutexLock own(mIrMutex);
    mRecalc->Recalc(true);
}

void SysImg::forceRecalc() {
    basicPart()->RecalcLatchMode(kLatchRecalc, CSystemImagePart::LATCH_LEVEL_SPAN_STORED,
                                 CSystemImagePart::LOCK_NOTIFY_NONE);
    recalcMeasure();
}

void SysImg::setEmissivity(float emissivity) {
    basicPart()->GetObjectParameters()->emissivity = emissivity;
    forceRecalc();
}

void SysImg::forceMeasureConvInit() {
    basicPart()->GetMeasureConv();
}

}  // namespace morva::formats::alpha
