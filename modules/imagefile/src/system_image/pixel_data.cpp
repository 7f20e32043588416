// The pixel part base (nodes, view, rescale, transforms) and the infrared pixel part.

#include <imagefile/system_image/pixel_data.h>

#include <cstring>
#include <utility>

#include <imagefile/pixel_transform.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kFirstRevision = 100;
constexpr unsigned kLastRevision = 199;

void CloseNode(VEXO::CResource*& node) {
    if (node != nullptr) {
        node->Close();
        node = nullptr;
    }
}

// Reads node, transforms its block into a fresh value and writes that back when the transform succeeded.
template <typename Transform>
void TransformNode(VEXO::CResource* node, Transform transform) {
    CResourceValue block;
    if (node == nullptr || node->Get(block) != VEXO::RES_OK) {
        return;
    }
    CResourceValue result(CResourceValue::RES_VAL_TRANSPARENT);
    if (transform(block, result) == VEXO::RES_OK) {
        node->Set(std::move(result));
    }
}

std::uint32_t Extent(int length) {
    return length > 0 ? static_cast<std::uint32_t>(length) : 0;
}

}  // namespace

// ---- CPixelPartBase

CPixelPartBase::CPixelPartBase() = default;

CPixelPartBase::~CPixelPartBase() {
    CloseNodes();
}

RESULT CPixelPartBase::InitPixelPart(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                     const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                                     CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                     bool withSecondary) {
    mRescaleFactor = 1.0;
    mFirstValidX = 0;
    mFirstValidY = 0;
    ClearPushed();
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    CloseNodes();
    for (int i = 0; i < 3; ++i) {
        mPrimary[i] = frameBuffer.primaryBuffers[i];
        CheckedOpen(mPrimary[i]);
        if (withSecondary) {
            mSecondary[i] = frameBuffer.secondaryBuffers[i];
            CheckedOpen(mSecondary[i]);
        }
    }
    mAlternate = frameBuffer.alternateBuffer;
    const VEXO::CVexoRect& target = withSecondary ? frameBuffer.secondaryRect : frameBuffer.primaryRect;
    mTargetWidth = Extent(target.Width());
    mTargetHeight = Extent(target.Height());
    const RESULT created = CreatePart(LOCK_NOTIFY_NONE, FORCE_COPY_YES);
    if (created != VEXO::RES_OK) {
        return created;
    }
    return CreateSubtree(0, LOCK_SYSIMG_NONE, "geometricInfo", mMetaGeomInfo, &mGeomNode);
}

void CPixelPartBase::CloseNodes() {
    VEXO::CloseServerResource(mGeomNode);
    for (int i = 0; i < 3; ++i) {
        CloseNode(mPrimary[i]);
        CloseNode(mSecondary[i]);
    }
    mAlternate = nullptr;
}

bool CPixelPartBase::IsCurrentImage() const {
    const CSystemImageContainer* container = GetContainer();
    return container != nullptr && GetImageType() == container->GetCurrentSysimgType();
}

void CPixelPartBase::RefreshView(VEXO::CResource* node, char*& bytes, unsigned& size) const {
    bytes = nullptr;
    size = 0;
    morva::MutexLock lock(mViewMutex);
    // A server node compares its block with the view in place, and not at all while the block is the one
    // the view was compared with; the view is copied only when the block differs.
    auto* server = dynamic_cast<VEXO::CServerResource*>(node);
    if (server != nullptr) {
        std::uint64_t stamp = mViewWritable ? 0 : mViewStamp;
        bool changed = false;
        if (server->RefreshCopy(mView, stamp, changed) != VEXO::RES_OK) {
            ClearView();
            return;
        }
        mViewStamp = stamp;
        mViewWritable = mViewWritable && !changed;
    } else {
        CResourceValue read;
        if (node == nullptr || node->Get(read) != VEXO::RES_OK) {
            ClearView();
            return;
        }
        // An unchanged block keeps the view, so a pointer another reader holds stays valid.
        if (mView.Compare(read) != 0) {
            mView = std::move(read);
            mViewWritable = false;
        }
        mViewStamp = 0;
    }
    unsigned revision = 0;
    if (mView.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        bytes == nullptr) {
        bytes = nullptr;
        size = 0;
    }
}

void CPixelPartBase::ClearView() const {
    mView = CResourceValue();
    mViewStamp = 0;
    mViewWritable = false;
}

void* CPixelPartBase::GetDataBlockBasePtr() {
    char* bytes = nullptr;
    unsigned size = 0;
    RefreshView(BlockNode(), bytes, size);
    if (bytes != nullptr) {
        const morva::MutexLock lock(mViewMutex);
        mViewWritable = true;
    }
    return bytes;
}

const void* CPixelPartBase::GetDataBlockBasePtr() const {
    char* bytes = nullptr;
    unsigned size = 0;
    RefreshView(BlockNode(), bytes, size);
    return bytes;
}

unsigned CPixelPartBase::GetDataBlockSize() const {
    char* bytes = nullptr;
    unsigned size = 0;
    RefreshView(BlockNode(), bytes, size);
    return size;
}

RESULT CPixelPartBase::RescaleToTarget(const CResourceValue& source, CResourceValue& out, bool store) {
    if (mTargetWidth == 0 || mTargetHeight == 0) {
        return VEXO::RES_OK;
    }
    double factor = 1.0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    const RESULT result =
        RescaleImage(source, mTargetWidth, mTargetHeight, out, &factor, &x, &y, COLOR_SPACE_YCBCR601);
    if (result == VEXO::RES_OK && store) {
        mRescaleFactor = factor;
        mFirstValidX = x;
        mFirstValidY = y;
    }
    return result;
}

void CPixelPartBase::CropNode(VEXO::CResource* node, double zoomX, double zoomY, double panX, double panY) {
    TransformNode(node, [&](const CResourceValue& block, CResourceValue& out) {
        return CropImage(block, zoomX, zoomY, panX, panY, out);
    });
}

void CPixelPartBase::RotateNode(VEXO::CResource* node, int angle) {
    TransformNode(node, [&](const CResourceValue& block, CResourceValue& out) {
        return RotateImage(block, static_cast<double>(angle), out);
    });
}

void CPixelPartBase::FlipNode(VEXO::CResource* node, int flip) {
    TransformNode(
        node, [&](const CResourceValue& block, CResourceValue& out) { return FlipImage(block, flip, out); });
}

// ---- CPixelData

RESULT CPixelData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                        const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                        CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    return InitPixelPart(part, node, queueId, frameBuffer, image, container, imageType, false);
}

RESULT CPixelData::Unload() {
    CSystemImagePart::Unload();
    CloseNodes();
    return VEXO::RES_OK;
}

VEXO::CResource* CPixelData::ChosenNode() const {
    return IsCurrentImage() && mPrimary[0] != nullptr ? mPrimary[0] : mAlternate;
}

RESULT CPixelData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT borrowed = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (borrowed != VEXO::RES_OK) {
        return borrowed;
    }
    if (revision < kFirstRevision || revision > kLastRevision || bytes == nullptr ||
        size < VEXO::kGeometricInfoSize) {
        return VEXO::ERR_BAD_DATA;
    }
    // The exact size by pixelSize is checked before any pixel is touched; 16-bit pixels of the other byte
    // order are swapped in place with the header.
    const RESULT ordered = VEXO::PixelBlockToHostOrder(bytes, size, VEXO::PixelSwap::bySize);
    if (ordered != VEXO::RES_OK) {
        return ordered;
    }
    CResourceValue rescaled(CResourceValue::RES_VAL_TRANSPARENT);
    if (mPrimary[0] != nullptr) {
        const RESULT result = RescaleToTarget(value, rescaled, true);
        if (result != VEXO::RES_OK) {
            return result;
        }
    }
    VEXO::CResource* node = ChosenNode();
    if (node == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    // The rescaled block is ours to hand over; the caller's value is only copied.
    const RESULT written = rescaled.GetSize() != 0
                               ? node->Set(std::move(rescaled), VEXO::CResource::RES_NO_WAIT)
                               : node->Set(value, VEXO::CResource::RES_NO_WAIT);
    UpdateInsertCount();
    Updated(nullptr);
    return written;
}

RESULT CPixelData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/, EXTRACT_STATE_T /*state*/) {
    VEXO::CResource* node = ChosenNode();
    if (node == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT read = node->Get(value);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        bytes == nullptr || size <= VEXO::kGeometricInfoSize) {
        return VEXO::ERR_BAD_DATA;
    }
    // The image's geometry knows the stripes and the valid rows of the detector better than the block.
    CSystemImageContainer* container = GetContainer();
    const CBasicImageData* basic =
        container != nullptr ? container->GetBasicImageData(GetImageType()) : nullptr;
    if (basic != nullptr && read == VEXO::RES_OK) {
        const GEOMETRIC_INFO_T& image = *basic->GetGeometricInfo();
        GEOMETRIC_INFO_T header{};
        std::memcpy(&header, bytes, sizeof header);
        if (image.stripeFields != 0) {
            header.stripeFields = image.stripeFields;
        }
        if (image.firstValidY != 0) {
            header.firstValidY = image.firstValidY;
            header.lastValidY = image.lastValidY;
        }
        std::memcpy(bytes, &header, sizeof header);
    }
    return read;
}

RESULT CPixelData::SetCrop(double fx, double fy, double ox, double oy) {
    CropNode(mPrimary[0], fx, fy, ox, oy);
    return VEXO::RES_OK;
}

RESULT CPixelData::SetRotate(int angle) {
    RotateNode(mPrimary[0], angle);
    return VEXO::RES_OK;
}

RESULT CPixelData::SetFlip(int flip) {
    FlipNode(mPrimary[0], flip);
    return VEXO::RES_OK;
}

RESULT CPixelData::Push() {
    const RESULT result = ExtractDataBlock(mPushed, 0, 0);
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    }
    return result;
}

RESULT CPixelData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    if (mPushed.GetSize() == 0) {
        return VEXO::ERR_BAD_DATA;
    }
    VEXO::CResource* node = ChosenNode();
    const RESULT written = node != nullptr ? node->Set(mPushed, VEXO::CResource::RES_NO_WAIT) : VEXO::RES_OK;
    Updated(nullptr);
    return written;
}

RESULT CPixelData::ResetPushed() {
    ClearPushed();
    return VEXO::RES_OK;
}
