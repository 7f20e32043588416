// SysImg: construction, the global folders, the accessors and the part helpers the other files share.

#include <formats/alpha/sysimg.h>

#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_recalc.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/fusion_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <vexo/system_config.h>

#include "sysimg_internal.h"

namespace morva::formats::alpha {

void GeometricInfoDeleter::operator()(_geometric_info_t* block) const noexcept {
    delete[] reinterpret_cast<char*>(block);
}

GeometricInfoPtr allocateGeometricInfo(int extraBytes, const _geometric_info_t& header) {
    if (extraBytes < 0) {
        throw std::invalid_argument("Negative pixel byte count");
    }
    auto* bytes = new char[static_cast<std::size_t>(extraBytes) + sizeof(_geometric_info_t)];
    std::memcpy(bytes, &header, sizeof(header));
    return GeometricInfoPtr(reinterpret_cast<_geometric_info_t*>(bytes));
}

std::unique_ptr<VEXO::CImageBuffer> makeImageBuffer() {
    auto buffer = std::make_unique<VEXO::CImageBuffer>(kReadOptions);
    for (unsigned mode = 0; mode < VEXO::CFileFormat::kModeCount; ++mode) {
        buffer->AllowFormat(static_cast<VEXO::CFileFormat::FILEFORMAT_T>(mode), true);
    }
    return buffer;
}

Result<VEXO::CResourceValue*> getPartValue(const VEXO::CImageBuffer& buffer,
                                           VEXO::CImageBuffer::PART_TYPE_T type) {
    VEXO::CResourceValue* value = nullptr;
    if (const auto result = buffer.GetPartValue(type, value); result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (value == nullptr) {
        return make_error_code(VEXO::ERR_BAD_POINTER);
    }
    return value;
}

Result<VEXO::CResourceValue*> getPartValue(const VEXO::CImageBuffer& buffer, QVZ_TAG_MAIN_T mainTag) {
    VEXO::CResourceValue* value = nullptr;
    if (const auto result = buffer.GetPartValue(mainTag, value); result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (value == nullptr) {
        return make_error_code(VEXO::ERR_BAD_POINTER);
    }
    return value;
}

SysImg::SysImg(std::unique_ptr<CSystemImageContainer> container)
    : mImageBuffer(makeImageBuffer()), mContainer(std::move(container)) {
    mRecalc = std::make_unique<CMeasureRecalc>(mContainer->GetCurrentSysimg());
    CSystemImageContainer::StandaloneConf conf;
    conf.useEllipse = true;
    // Without its tree the image cannot hold a single part: nothing later could work.
    if (const auto result = mContainer->InitStandalone(conf); result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "The system image could not be set up");
    }
    // A part counts as inserted while its count equals the image's distribution change count, which both
    // start at 0: step the count (the state ends as it was) so that a fresh adapter holds no image yet.
    auto* image = getSystemImage();
    const auto state = image->GetDistrState();
    image->SetDistrState(state == 2 ? 0 : 2);
    image->SetDistrState(state);
}

SysImg::SysImg() : SysImg(std::make_unique<CSystemImageContainerTreeless>()) {}

SysImg::SysImg(VEXO::CServerResourceTree& tree) : SysImg(std::make_unique<CSystemImageContainer>(tree)) {}

SysImg::SysImg(std::unique_ptr<VEXO::CServerResourceTree> tree)
    : SysImg(std::make_unique<CSystemImageContainer>(*tree)) {
    mOwnedTree = std::move(tree);
}

SysImg::~SysImg() {
    mRecalc.reset();
    mContainer.reset();
    mImageBuffer.reset();
    mOwnedTree.reset();
}

void SysImg::setRootDirectory(const std::string& root) {
    const std::filesystem::path base(root);
    const auto below = [&base](const char* folder) { return (base / folder).generic_string(); };
    setTmpPath(below("tmp").c_str());
    setSysPath(below("bin").c_str());
    setIncludePath(below("inc").c_str());
    setBinaryPath(below("bin").c_str());
    setFlashTmpPath(below("tmp").c_str());
    setMapPath(below("system/maps").c_str());
    setImgPath(base.generic_string().c_str());
    setExtImgPath(base.generic_string().c_str());
}

CSystemImage* SysImg::getSystemImage() const {
    return mContainer->GetCurrentSysimg();
}

CSystemImagePart* SysImg::part(SYSIMG_PART_NAME_T slot) const {
    return getSystemImage()->GetPart(slot);
}

CBasicImageData* SysImg::basicPart() const {
    return getSystemImage()->GetBasicImageData();
}

CFusionData* SysImg::fusionPart() const {
    return dynamic_cast<CFusionData*>(part(SYSIMG_FUSION_DATA));
}

CMeasureData* SysImg::getMeasureData() const {
    return getSystemImage()->GetMeasureData();
}

bool SysImg::isImageIR() const {
    const auto* pixels = part(SYSIMG_PIXEL_DATA);
    const auto* basic = basicPart();
    return pixels != nullptr && basic != nullptr && pixels->IsInserted() && basic->IsInserted();
}

bool SysImg::isImageFusion() const {
    const auto* visual = part(SYSIMG_VISUAL_PIXEL_DATA);
    const auto* fusion = part(SYSIMG_FUSION_DATA);
    return isImageIR() && visual != nullptr && fusion != nullptr && visual->IsInserted() &&
           fusion->IsInserted();
}

BASIC_IMAGE_DATA_T* SysImg::getBasicImageData() {
    auto* basic = basicPart();
    return basic != nullptr && basic->IsInserted() ? basic->GetBasicImageData() : nullptr;
}

const BASIC_IMAGE_DATA_T* SysImg::getBasicImageData() const {
    const auto* basic = basicPart();
    return basic != nullptr && basic->IsInserted() ? basic->GetBasicImageData() : nullptr;
}

FUSION_DATA_T* SysImg::getFusionData() {
    auto* fusion = fusionPart();
    return fusion != nullptr && fusion->IsInserted() ? fusion->GetFusionData() : nullptr;
}

const FUSION_DATA_T* SysImg::getFusionData() const {
    const auto* fusion = fusionPart();
    return fusion != nullptr && fusion->IsInserted() ? fusion->GetFusionData() : nullptr;
}

TEMP_CALIB_T* SysImg::getCalibParameters() {
    return basicPart()->GetCalibParameters();
}

const TEMP_CALIB_T* SysImg::getCalibParameters() const {
    return basicPart()->GetCalibParameters();
}

ADJUST_PAR_T* SysImg::getAdjustParameters() {
    return basicPart()->GetAdjustParameters();
}

const ADJUST_PAR_T* SysImg::getAdjustParameters() const {
    return basicPart()->GetAdjustParameters();
}

PRES_PAR_T* SysImg::getPresentParameters() {
    return basicPart()->GetPresentParameters();
}

const PRES_PAR_T* SysImg::getPresentParameters() const {
    return basicPart()->GetPresentParameters();
}

const _geometric_info_t* SysImg::getGeometricInfo() const {
    const auto* pixels = dynamic_cast<const CPixelPartBase*>(part(SYSIMG_PIXEL_DATA));
    return pixels != nullptr ? pixels->GetGeometricInfo() : nullptr;
}

const unsigned char* SysImg::getVisualpixels() const {
    const auto* ir = part(SYSIMG_PIXEL_DATA);
    const auto* visual = dynamic_cast<const CPixelPartBase*>(part(SYSIMG_VISUAL_PIXEL_DATA));
    if (ir == nullptr || visual == nullptr || !ir->IsInserted() || !visual->IsInserted()) {
        return nullptr;
    }
    const auto* header = visual->GetGeometricInfo();
    return header != nullptr ? reinterpret_cast<const unsigned char*>(header + 1) : nullptr;
}

std::error_code SysImg::putTaggedPart(QVZ_TAG_MAIN_T tag, std::uint16_t subTag, const void* data,
                                      std::uint64_t size, unsigned version) {
    if (data == nullptr || size > UINT32_MAX) {
        return make_error_code(VEXO::ERR_BAD_DATA);
    }
    unsigned older = 0;
    VEXO::CResourceValue* value = nullptr;
    for (auto found = mImageBuffer->GetFirstPartValue(tag, value); found == VEXO::RES_OK;
         found = mImageBuffer->GetNextPartValue(tag, value)) {
        ++older;
    }
    // The new part goes in first, so a refused one leaves the old part in place.
    if (const auto result =
            mImageBuffer->AddPart(tag, subTag, static_cast<const char*>(data), static_cast<unsigned>(size),
                                  version, VEXO::CResourceValue::COPY_OWN);
        result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    for (; older > 0; --older) {
        mImageBuffer->RemovePart(tag);
    }
    return {};
}

std::error_code SysImg::insertTagValue(QVZ_TAG_MAIN_T tag, SYSIMG_PART_NAME_T slot) {
    auto value = getPartValue(*mImageBuffer, tag);
    if (!value) {
        return value.error();
    }
    auto* target = part(slot);
    if (target == nullptr) {
        return make_error_code(VEXO::ERR_UNINITIALIZED);
    }
    return make_error_code(target->InsertDataBlock(**value, CSystemImagePart::LOCK_NOTIFY_NONE));
}

}  // namespace morva::formats::alpha
