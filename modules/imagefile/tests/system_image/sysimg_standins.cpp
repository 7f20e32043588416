// Stand-ins for the part-meta, notification, tree-node and basic-image-data code while those sources are
// not in this tree yet: each block compiles only when its real source is missing.

#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>

using VEXO::RESULT;

#if !__has_include("../../src/system_image/system_image_part_meta.cpp")
void PrintToStdout(unsigned /*indent*/, const char* /*format*/, ...) {}
CSystemImagePart::Printer CSystemImagePart::mDoPrint = PrintToStdout;
RESULT CSystemImagePart::CreateSubtree(unsigned, LOCK_SYSIMG_T, const char*, const SI_STRUCT_METADATA_T*,
                                       VEXO::CServerResource**) {
    return VEXO::RES_OK;
}
RESULT CSystemImagePart::CreatePart(LOCK_NOTIFY_T, FORCE_COPY_T) {
    return VEXO::RES_OK;
}
RESULT CSystemImagePart::PrintData(unsigned, char*, const SI_STRUCT_METADATA_T*, Printer) {
    return VEXO::RES_OK;
}
#endif

#if !__has_include("../../src/system_image/system_image_notify.cpp")
void CSystemImage::SysimgUpdated(VEXO::CResource*) {}
#endif

#if !__has_include("../../src/system_image/sysimg_instr.cpp")
CResSysimgBase::CResSysimgBase(const VEXO::CResourcePath& path, RES_TYPE_T kind, unsigned attributes)
    : VEXO::CServerResource(path, kind, attributes) {}
CResSysimgBase::CResSysimgBase(const VEXO::CResourcePath& path, VEXO::CResourceValue::VALUE_TYPE_T type,
                               unsigned attributes)
    : VEXO::CServerResource(path, type, attributes) {}
CResSysimgBase::CResSysimgBase(const VEXO::CResourcePath& path, const VEXO::CResourceValue& value,
                               unsigned attributes)
    : VEXO::CServerResource(path, value, attributes) {}
RESULT CResSysimgBase::AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                 unsigned code, unsigned long userValue, RES_SUBSCR_T replyKind,
                                 unsigned replyValue, unsigned timeMs, const USER_IDENT_T* user) {
    return CServerResource::AddSubscr(kind, destination, port, code, userValue, replyKind, replyValue, timeMs,
                                      user);
}
RESULT CResSysimgBase::AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                     unsigned code, unsigned long userValue, const USER_IDENT_T* user) {
    return CServerResource::AddInfoSubscr(kind, destination, port, code, userValue, user);
}
RESULT CResSysimgBase::RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                    unsigned code, const USER_IDENT_T* user) {
    return CServerResource::RemoveSubscr(kind, destination, port, code, user);
}
RESULT CResSysimgBase::StoreCurrent() {
    return VEXO::RES_OK;
}
bool CResSysimgBase::StoredCurrentEqual() {
    return true;
}
CResSysimgDistrChangeCount::CResSysimgDistrChangeCount(const VEXO::CResourcePath& path,
                                                       CSystemImageContainer* container,
                                                       SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, VEXO::CResourceValue::RES_VAL_INT32, RES_DEFAULT),
      mContainer(container),
      mImageType(imageType) {}
RESULT CResSysimgDistrChangeCount::GetImpl(VEXO::CResourceValue&) const {
    return VEXO::ERR_UNSUPPORTED;
}
CResSysimgUnknownTags::CResSysimgUnknownTags(const VEXO::CResourcePath& path,
                                             CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, VEXO::CResourceValue::RES_VAL_ASCII, RES_DEFAULT),
      mRef{SYSIMG_UNKNOWN_DATA, container, imageType} {}
RESULT CResSysimgUnknownTags::GetImpl(VEXO::CResourceValue&) const {
    return VEXO::ERR_UNSUPPORTED;
}
CResOffsetIntoBuffer::CResOffsetIntoBuffer(const VEXO::CResourcePath& path, VEXO::CResource* target,
                                           unsigned offset, unsigned attributes)
    : VEXO::CServerResource(path, VEXO::CResourceValue::RES_VAL_TRANSPARENT, attributes),
      mTarget(target),
      mOffset(offset) {}
CResOffsetIntoBuffer::~CResOffsetIntoBuffer() = default;
RESULT CResOffsetIntoBuffer::GetImpl(VEXO::CResourceValue&) const {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CResOffsetIntoBuffer::PrepareTearDownImpl() {
    return VEXO::RES_OK;
}
#endif

#if !__has_include("../../src/system_image/basic_image_data.cpp")
CBasicImageExtraInfo::CBasicImageExtraInfo() = default;
CBasicImageExtraInfo::~CBasicImageExtraInfo() = default;
RESULT CBasicImageExtraInfo::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                  const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                                  CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    return CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
}
RESULT CBasicImageExtraInfo::Push() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageExtraInfo::Pop() {
    return VEXO::ERR_UNSUPPORTED;
}

struct CBasicImageData::State {};
CBasicImageData::CBasicImageData() = default;
CBasicImageData::~CBasicImageData() = default;
RESULT CBasicImageData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                             const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                             CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    return CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
}
RESULT CBasicImageData::Unload() {
    return CSystemImagePart::Unload();
}
RESULT CBasicImageData::Update(VEXO::CResource::SubscrMsg*, bool) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::InsertDataBlock(VEXO::CResourceValue&, LOCK_NOTIFY_T) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::ExtractDataBlock(VEXO::CResourceValue&, unsigned, EXTRACT_STATE_T) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::GenerateEXIF(_exif_data_t&, EXTRACT_TYPE_T, EXTRACT_STATE_T) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::SetRescaleFactor(SYSIMG_PART_NAME_T, double, int, int) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::SetCrop(double, double, double, double) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::SetRotate(int) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::RecalcLatchMode(LATCH_MODE_T, LATCH_LEVEL_SPAN_T, LOCK_NOTIFY_T) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::SetInvalid() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::Push() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::Pop() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CBasicImageData::SysimgTypeChanged() {
    return VEXO::RES_OK;
}
RESULT CBasicImageData::PrintData(unsigned, Printer) {
    return VEXO::ERR_UNSUPPORTED;
}
#endif
