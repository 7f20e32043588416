#include <imagefile/system_image/basic_image_data.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <imagefile/exif_data.h>
#include <imagefile/exif_fields.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "basic_image_data_state.h"
#include "fixed_text.h"

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::RESULT;
using namespace basic_image_data;

namespace {

// The subscribed value nodes, relative to the part node, in message order 1 to 18, then 19.
constexpr const char* kValueNodePaths[CBasicImageData::State::kValueNodes] = {
    "presentParams.level",
    "extraInfo.levelP",
    "extraInfo.levelT",
    "presentParams.span",
    "extraInfo.spanP",
    "extraInfo.spanT",
    "extraInfo.low",
    "extraInfo.lowP",
    "extraInfo.lowT",
    "extraInfo.high",
    "extraInfo.highP",
    "extraInfo.highT",
    "extraInfo.imgLow",
    "extraInfo.imgLowP",
    "extraInfo.imgLowT",
    "extraInfo.imgHigh",
    "extraInfo.imgHighP",
    "extraInfo.imgHighT",
    "adjustParams.typeOfLatchMode",
};
constexpr unsigned kLevelSpanNodes = 12;
constexpr const char* kTimeNodePaths[] = {"imageInfo.imageTime", "imageInfo.imageMilliTime",
                                          "imageInfo.timeZoneBias"};

constexpr unsigned kMsgRawData = 0;
constexpr unsigned kMsgAdjust = 20;
constexpr unsigned kMsgObject = 21;
constexpr unsigned kMsgCalib = 22;

VEXO::CServerResourceTree* TreeOf(CSystemImageContainer* container) {
    return container != nullptr ? container->GetResourceTree() : nullptr;
}

// The value of child of the node at path (absolute), or an empty value when either does not exist.
CResourceValue ReadTreeValue(VEXO::CServerResourceTree& tree, const char* path, const char* child) {
    VEXO::OpenedNode base;
    if (tree.OpenResource(CResourcePath(path), base.out()) != VEXO::RES_OK) {
        return {};
    }
    VEXO::OpenedNode node;
    if (child != nullptr && base->OpenChild(CResourcePath(child), node.out()) != VEXO::RES_OK) {
        return {};
    }
    CResourceValue value;
    if ((child != nullptr ? node : base)->Get(value) != VEXO::RES_OK) {
        return {};
    }
    return value;
}

std::uint32_t RoundHalfUp(double value) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value + 0.5));
}

}  // namespace

// ---- CBasicImageExtraInfo

CBasicImageExtraInfo::CBasicImageExtraInfo() = default;

CBasicImageExtraInfo::~CBasicImageExtraInfo() {
    VEXO::CloseServerResource(mExtraInfoNode);
}

RESULT CBasicImageExtraInfo::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                  const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                                  CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    const RESULT result =
        CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    if (result != VEXO::RES_OK) {
        return result;
    }
    mRecord = {};
    if (GetPartNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::CloseServerResource(mExtraInfoNode);
    return CreateSubtree(0, LOCK_SYSIMG_LOCK, "extraInfo", records::kMetaBasicImageExtraInfo,
                         &mExtraInfoNode);
}

RESULT CBasicImageExtraInfo::Push() {
    mPushed = mRecord;
    return VEXO::RES_OK;
}

RESULT CBasicImageExtraInfo::Pop() {
    mRecord = mPushed;
    return VEXO::RES_OK;
}

// ---- CBasicImageData: life cycle

CBasicImageData::CBasicImageData() : mState(std::make_unique<State>()) {}

CBasicImageData::~CBasicImageData() {
    CloseNodeHandles();
    CloseAllTempSensors();
}

RESULT CBasicImageData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                             const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                             CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    RESULT result = CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    if (result != VEXO::RES_OK) {
        return result;
    }
    mRecord = {};
    CloseAllTempSensors();

    GEOMETRIC_INFO_T& geometry = mRecord.geometricInfo;
    const int width = frameBuffer.primaryRect.Width();
    const int height = frameBuffer.primaryRect.Height();
    geometry.pixelSize = static_cast<std::uint16_t>(frameBuffer.bitsPerPixel / 8);
    geometry.imageWidth = static_cast<std::uint16_t>(width);
    geometry.imageHeight = static_cast<std::uint16_t>(height);
    geometry.lastValidX = static_cast<std::uint16_t>(width - 1);
    geometry.lastValidY = static_cast<std::uint16_t>(height - 1);
    geometry.detectorDeep = frameBuffer.bitsPerPixel;
    geometry.minMeasRadius = static_cast<std::uint16_t>(frameBuffer.minMeasRadius);

    if (VEXO::CServerResourceTree* tree = TreeOf(container)) {
        CALIB_INFO_T& info = mRecord.calibInfo;
        sysimg::SetFixedText(info.cameraName, ReadTreeValue(*tree, ".version.product", "name").GetAscii(),
                             31);
        sysimg::SetFixedText(info.cameraArtn, ReadTreeValue(*tree, ".version.product", "article").GetAscii(),
                             15);
        sysimg::SetFixedText(info.cameraSn, ReadTreeValue(*tree, ".version.product", "serial").GetAscii(),
                             15);
        const int major = ReadTreeValue(*tree, ".version.sw.MainApp", "major").GetInt();
        const int intermediate = ReadTreeValue(*tree, ".version.sw.MainApp", "intermediate").GetInt();
        const int minor = ReadTreeValue(*tree, ".version.sw.MainApp", "minor").GetInt();
        std::snprintf(info.cameraProgver, sizeof info.cameraProgver, "%d.%d.%d", major, intermediate, minor);
        sysimg::SetFixedText(info.arcDate, ReadTreeValue(*tree, ".calib.general.date", nullptr).GetAscii(),
                             10);
    }

    SetInvalid();
    mState->conv = std::make_unique<VEXO::CMeasureConv>(&mRecord.adjustParams, &mRecord.objectParams,
                                                        &mRecord.calibParams, nullptr);
    mState->TakeParams(mRecord);
    mState->convValid = true;

    if (GetPartNode() != nullptr) {
        result = CreatePart(LOCK_NOTIFY_NONE, FORCE_COPY_NO);
        for (const auto& sub : records::kBasicImageDataSubRecords) {
            VEXO::CServerResource* subtree = nullptr;
            result |= CreateSubtree(static_cast<unsigned>(sub.offset), LOCK_SYSIMG_LOCK, sub.nodeName,
                                    sub.table, &subtree);
            VEXO::CloseServerResource(subtree);
        }
        if (result != VEXO::RES_OK) {
            return result;
        }
        result = AddTransmissionNodes();
        if (result != VEXO::RES_OK) {
            return result;
        }
    }
    mState->extraPart = nullptr;
    GetExtraInfo();
    CloseNodeHandles();
    return SysimgTypeChanged();
}

RESULT CBasicImageData::AddTransmissionNodes() {
    VEXO::OpenedNode objectNode;
    RESULT result = GetPartNode()->OpenChild(CResourcePath("objectParams"), objectNode.out());
    if (result != VEXO::RES_OK) {
        return result;
    }
    auto* parent = static_cast<VEXO::CServerResource*>(objectNode.get());
    constexpr unsigned kAttributes = 0x5003;
    VEXO::CServerResourceTree* tree = TreeOf(GetContainer());
    // Each starts from the registry's copy of its own path when there is one.
    const auto initial = [&](const char* name) {
        CResourceValue value(1.0);
        CResourcePath path;
        if (tree == nullptr || tree->GetAbsolutePath(parent, path) != VEXO::RES_OK) {
            return value;
        }
        const std::string registryPath = std::string(".registry") + path.AsChar() + "." + name;
        CResourceValue stored = ReadTreeValue(*tree, registryPath.c_str(), nullptr);
        if (stored.Type() != CResourceValue::RES_VAL_NONE) {
            value = stored;
        }
        return value;
    };
    auto* altValue =
        new CResImgsValueCache(CResourcePath("extOptTransmAltVal"), initial("extOptTransmAltVal"),
                               kAttributes, "extOptTransm", "extOptTransmAltActive");
    result = VEXO::AddChild(parent, altValue, nullptr);
    auto* altActive =
        new CResImgsValueResetCache(CResourcePath("extOptTransmAltActive"), initial("extOptTransmAltActive"),
                                    kAttributes, "extOptTransm", "extOptTransmAltVal", 1.0);
    return result | VEXO::AddChild(parent, altActive, nullptr);
}

RESULT CBasicImageData::Unload() {
    const RESULT result = CSystemImagePart::Unload();
    CloseNodeHandles();
    CloseAllTempSensors();
    return result;
}

BASIC_IMAGE_EXTRA_INFO_T* CBasicImageData::GetExtraInfo() {
    if (mState->extraPart == nullptr && GetSystemImage() != nullptr) {
        mState->extraPart =
            dynamic_cast<CBasicImageExtraInfo*>(GetSystemImage()->GetPart(SYSIMG_BASIC_IMAGE_EXTRA_INFO));
    }
    return mState->extraPart != nullptr ? mState->extraPart->GetExtraInfo() : &mState->ownExtra;
}

void CBasicImageData::CloseNodeHandles() {
    State& s = *mState;
    if (s.subscribed) {
        Unsubscribe(s.rawData, kMsgRawData);
        for (unsigned i = 0; i < State::kValueNodes; ++i) {
            Unsubscribe(s.values[i], i + 1);
        }
        Unsubscribe(s.subRecords[kAdjust], kMsgAdjust);
        Unsubscribe(s.subRecords[kObject], kMsgObject);
        Unsubscribe(s.subRecords[kCalib], kMsgCalib);
        s.subscribed = false;
    }
    VEXO::CloseResource(s.rawData);
    for (CResource*& node : s.values) {
        VEXO::CloseResource(node);
    }
    for (CResource*& node : s.subRecords) {
        VEXO::CloseResource(node);
    }
    VEXO::CloseResource(s.extraInfo);
    s.levelSpanSet.RemoveAll();
    s.imgLowHighSet.RemoveAll();
    s.timeSet.RemoveAll();
}

RESULT CBasicImageData::SysimgTypeChanged() {
    CloseNodeHandles();
    CResource* part = GetPartNode();
    if (part == nullptr || part->GetTree() == nullptr) {
        return VEXO::RES_OK;
    }
    State& s = *mState;
    RESULT result = part->OpenChild(CResourcePath("rawData"), &s.rawData);
    for (unsigned i = 0; i < State::kValueNodes; ++i) {
        result |= part->OpenChild(CResourcePath(kValueNodePaths[i]), &s.values[i]);
    }
    for (unsigned i = 0; i < State::kSubRecords; ++i) {
        result |=
            part->OpenChild(CResourcePath(records::kBasicImageDataSubRecords[i].nodeName), &s.subRecords[i]);
    }
    result |= part->OpenChild(CResourcePath("extraInfo"), &s.extraInfo);
    if (result != VEXO::RES_OK) {
        return result;
    }
    for (unsigned i = 0; i < kLevelSpanNodes; ++i) {
        s.levelSpanSet.Add(s.values[i]);
    }
    for (unsigned i = kLevelSpanNodes; i < State::kLatchModeNode; ++i) {
        s.imgLowHighSet.Add(s.values[i]);
    }
    for (const char* path : kTimeNodePaths) {
        VEXO::OpenedNode node;
        if (part->OpenChild(CResourcePath(path), node.out()) == VEXO::RES_OK) {
            s.timeSet.Add(node.get());
        }
    }
    result = Subscribe(s.rawData, kMsgRawData);
    for (unsigned i = 0; i < State::kValueNodes; ++i) {
        result |= Subscribe(s.values[i], i + 1);
    }
    result |= Subscribe(s.subRecords[kAdjust], kMsgAdjust);
    result |= Subscribe(s.subRecords[kObject], kMsgObject);
    result |= Subscribe(s.subRecords[kCalib], kMsgCalib);
    s.subscribed = true;
    return result;
}

RESULT CBasicImageData::Update(VEXO::CResource::SubscrMsg* message, bool active) {
    if (message == nullptr || message->code >= kNumMsgParams) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const unsigned code = message->code;
    State& s = *mState;
    CResource* node = nullptr;
    if (code == kMsgRawData) {
        node = s.rawData;
    } else if (code <= State::kValueNodes) {
        node = s.values[code - 1];
    } else if (code == kMsgAdjust) {
        node = s.subRecords[kAdjust];
    } else if (code == kMsgObject) {
        node = s.subRecords[kObject];
    } else {
        node = s.subRecords[kCalib];
    }
    RESULT result = VEXO::ERR_UNSUPPORTED;
    if (active) {
        const std::int32_t i = message->value.intValue;
        const double d = message->value.doubleValue;
        switch (code) {
            case 1:
                result = UpdateLevel(i, LOCK_NOTIFY_LOCK);
                break;
            case 2:
                result = UpdateLevelP(d, LOCK_NOTIFY_LOCK);
                break;
            case 3:
                result = UpdateLevelT(d, LOCK_NOTIFY_LOCK);
                break;
            case 4:
                result = UpdateSpan(i, LOCK_NOTIFY_LOCK);
                break;
            case 5:
                result = UpdateSpanP(d, LOCK_NOTIFY_LOCK);
                break;
            case 6:
                result = UpdateSpanT(d, LOCK_NOTIFY_LOCK);
                break;
            case 7:
                result = UpdateLow(i, LOCK_NOTIFY_LOCK);
                break;
            case 8:
                result = UpdateLowP(d, LOCK_NOTIFY_LOCK);
                break;
            case 9:
                result = UpdateLowT(d, LOCK_NOTIFY_LOCK);
                break;
            case 10:
                result = UpdateHigh(i, LOCK_NOTIFY_LOCK);
                break;
            case 11:
                result = UpdateHighP(d, LOCK_NOTIFY_LOCK);
                break;
            case 12:
                result = UpdateHighT(d, LOCK_NOTIFY_LOCK);
                break;
            case 13:
            case 14:
            case 15:
                result = UpdateImgLow(code - 13);
                break;
            case 16:
            case 17:
            case 18:
                result = UpdateImgHigh(code - 16);
                break;
            default:
                result = RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, LOCK_NOTIFY_LOCK);
                break;
        }
    }
    if (node != nullptr && s.subscribed) {
        Subscribe(node, code);  // renewal; a subscription still in place stays as it is
    }
    return result;
}

// ---- reset, push and pop

RESULT CBasicImageData::SetInvalid() {
    OBJECT_PAR_T& object = mRecord.objectParams;
    object.emissivity = 0.95f;
    object.objectDistance = 1.0f;
    object.ambTemp = 293.15f;
    object.atmTemp = 293.15f;
    object.extOptTemp = 293.15f;
    object.extOptTransm = 1.0f;
    object.estAtmTransm = 0.0f;
    object.relHum = 0.5f;
    object.convCoeff = 6.0f;

    TEMP_CALIB_T& calib = mRecord.calibParams;
    calib.typeOfPixelValues = 1;
    calib.R = 184300.0f;
    calib.B = 1436.5f;
    calib.F = 1.0f;
    calib.alpha1 = 0.006569f;
    calib.alpha2 = 0.01262f;
    calib.beta1 = -0.002276f;
    calib.beta2 = -0.006677f;
    calib.X = 1.9f;
    calib.TMax = 393.15f;
    calib.TMin = 233.15f;
    calib.TMaxClip = 453.15f;
    calib.TMinClip = 223.15f;
    calib.TMaxWarn = 423.15f;
    calib.TMinWarn = 228.15f;
    calib.TRed = 473.15f;
    calib.TBlue = 218.15f;
    calib.presPrec = 1;

    ADJUST_PAR_T& adjust = mRecord.adjustParams;
    adjust.normOffset = -23000;
    adjust.normGain = 1.0f;
    adjust.ipixUnderflow = 4;
    adjust.ipixOverflow = 65535;
    adjust.typeOfLcorr = 0;
    adjust.typeOfLatchMode = 0;

    PRES_PAR_T& present = mRecord.presentParams;
    present.level = 1000;
    present.span = 100;
    present.useHistogram = 0;
    present.useDDE = 0;

    mRecord.displayParams.yxPixRatio = 1.0f;
    mRecord.displayParams.zoomFactor = 1.0f;
    mRecord.imageInfo.timeZoneBias = 0;
    mRecord.imageInfo.compassDeg = -1;

    DISTR_DATA_T& distr = mRecord.distrData;
    sysimg::SetFixedText(distr.imgName, "###TESTPATTERN1", sizeof distr.imgName);
    distr.distrLive = 0;
    distr.distrRecalled = 1;
    distr.curGlobalOffset = -23000;
    distr.curGlobalGain = 1.0f;
    distr.regulMethodMask = 1;
    distr.focusDistance = 2.0f;

    EXTENDED_PRES_PAR_T& extended = mRecord.extendedPresentParams;
    extended.ddeMethod = 0;
    std::memset(extended.ddeParam, 0, sizeof extended.ddeParam);
    extended.useDiff = 0;
    extended.diffImageDelta = 0;
    extended.gasDetectLowpassThres = 128;
    extended.gasDetectEdgeThres = 32;
    extended.gasDetectDynRange = 32;
    extended.imageRot = 0;

    mState->convValid = false;
    CloseAllTempSensors();
    mState->lastOverUnderflow = OVERUNDERFLOW_BOTH;
    CollectTempSensors();
    return VEXO::RES_OK;
}

bool CBasicImageData::IsValidTempSensorNode(CResource* node) {
    CResourceValue::VALUE_TYPE_T type = CResourceValue::RES_VAL_NONE;
    return node != nullptr && node->ValueType(type) == VEXO::RES_OK && type == CResourceValue::RES_VAL_DOUBLE;
}

void CBasicImageData::CloseAllTempSensors() {
    for (CResource*& sensor : mState->sensors) {
        VEXO::CloseResource(sensor);
    }
    mState->sensorCount = 0;
}

void CBasicImageData::CollectTempSensors() {
    VEXO::CServerResourceTree* tree = TreeOf(GetContainer());
    if (tree == nullptr) {
        return;
    }
    VEXO::OpenedNode folder;
    if (tree->OpenResource(CResourcePath(".system.tempsens"), folder.out()) != VEXO::RES_OK) {
        return;
    }
    VEXO::OpenedNode child;
    if (folder->OpenChild(CResource::RES_FIRST_CHILD, child.out()) != VEXO::RES_OK) {
        return;
    }
    State& s = *mState;
    while (child && s.sensorCount < State::kMaxSensors) {
        CResource* next = nullptr;
        const bool hasNext = child->Iterate(&next) == VEXO::RES_OK;
        if (IsValidTempSensorNode(child.get())) {
            CResourcePath name;
            child->GetName(name);
            sysimg::SetFixedText(mRecord.extendedImageInfo.ts[s.sensorCount].Name, name.AsChar(), 15);
            s.sensors[s.sensorCount++] = child.release();
        }
        child = VEXO::OpenedNode(hasNext ? next : nullptr);
    }
}

RESULT CBasicImageData::Push() {
    mState->pushed = mRecord;
    UpdatePushCount();
    if (GetExtraInfo() != &mState->ownExtra) {
        mState->extraPart->Push();
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::Pop() {
    if (!IsPushed()) {
        return VEXO::RES_OK;
    }
    mRecord = mState->pushed;
    const RESULT result = RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, LOCK_NOTIFY_NONE);
    Updated(nullptr);
    if (GetExtraInfo() != &mState->ownExtra) {
        mState->extraPart->Pop();
    }
    return result;
}

// ---- data block

RESULT CBasicImageData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                         EXTRACT_STATE_T /*state*/) {
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(reinterpret_cast<const char*>(&mRecord), sizeof mRecord, CResourceValue::COPY_OWN,
                     records::kBasicImageDataRevision);
}

RESULT CBasicImageData::SetGeometricInfo(const GEOMETRIC_INFO_T& info) {
    mRecord.geometricInfo = info;
    return VEXO::RES_OK;
}

VEXO::CMeasureConv* CBasicImageData::GetMeasureConv() {
    VEXO::CMeasureConv& conv = ValidConv();
    // Tree writes change the record's parameters behind the converter's back.
    State& state = *mState;
    if (std::memcmp(&state.takenAdjust, &mRecord.adjustParams, sizeof(ADJUST_PAR_T)) != 0) {
        InitConvFromRecord();
        return state.conv.get();
    }
    if (std::memcmp(&state.takenObject, &mRecord.objectParams, sizeof(OBJECT_PAR_T)) != 0) {
        conv.SetObjPar(&mRecord.objectParams);
        state.takenObject = mRecord.objectParams;
    }
    if (std::memcmp(&state.takenCalib, &mRecord.calibParams, sizeof(TEMP_CALIB_T)) != 0) {
        conv.SetCalibPar(&mRecord.calibParams);
        state.takenCalib = mRecord.calibParams;
    }
    return &conv;
}

void CBasicImageData::InitConvFromRecord() {
    if (!mState->conv) {
        mState->conv = std::make_unique<VEXO::CMeasureConv>(nullptr, nullptr, nullptr, nullptr);
    }
    mState->conv->Init(&mRecord.adjustParams, &mRecord.objectParams, &mRecord.calibParams,
                       &mRecord.calibInfo);
    mState->TakeParams(mRecord);
    mState->convValid = true;
}

VEXO::CMeasureConv& CBasicImageData::ValidConv() {
    if (!mState->convValid || !mState->conv) {
        InitConvFromRecord();
    }
    return *mState->conv;
}

// ---- locks and notification

RESULT CBasicImageData::LockImage(LOCK_NOTIFY_T lockAndNotify) {
    if (lockAndNotify != LOCK_NOTIFY_LOCK) {
        return VEXO::RES_OK;
    }
    if (GetContainer() != nullptr) {
        return GetContainer()->WriteLock(GetImageType());
    }
    return GetSystemImage() != nullptr ? GetSystemImage()->WriteLock() : VEXO::RES_OK;
}

void CBasicImageData::UnlockImage(LOCK_NOTIFY_T lockAndNotify) {
    if (lockAndNotify != LOCK_NOTIFY_LOCK) {
        return;
    }
    if (GetContainer() != nullptr) {
        GetContainer()->WriteUnlock(GetImageType());
    } else if (GetSystemImage() != nullptr) {
        GetSystemImage()->WriteUnlock();
    }
}

void CBasicImageData::NotifyNode(CResource* node) const {
    if (node != nullptr && GetSystemImage() != nullptr) {
        GetSystemImage()->NotifySubscribers(node, CResource::RES_NO_WAIT, 0, 1, 0);
    }
}

void CBasicImageData::NotifySet(VEXO::CResourceSet& set) const {
    if (set.GetCount() != 0 && GetSystemImage() != nullptr) {
        GetSystemImage()->NotifySubscribers(set, CResource::RES_NO_WAIT, 1, 1, 0);
    }
}

// ---- EXIF, dump and geometry

RESULT CBasicImageData::GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T /*state*/) {
    CSysimgReadLocker locker;
    if (GetSystemImage() != nullptr) {
        locker.Lock(GetSystemImage());
    }
    switch (mRecord.imageInfo.tiltDeg) {
        case 180:
            exif.orientation = 3;
            break;
        case 270:
            exif.orientation = 6;
            break;
        case 90:
            exif.orientation = 8;
            break;
        default:
            exif.orientation = 1;
            break;
    }
    sysimg::SetFixedText(exif.model, mRecord.calibInfo.cameraName, sizeof mRecord.calibInfo.cameraName - 1);
    VEXO::FormatExifDateTime(static_cast<std::time_t>(mRecord.imageInfo.imageTime), exif.dateTime);
    if (type == EXTRACT_EXIF_RADIOMETRIC) {
        const BASIC_IMAGE_EXTRA_INFO_T& extra = *GetExtraInfo();
        exif.imgHighT = static_cast<std::int32_t>(RoundHalfUp(extra.imgHighT));
        exif.imgLowT = static_cast<std::int32_t>(RoundHalfUp(extra.imgLowT));
        exif.emissivity = static_cast<std::int32_t>(RoundHalfUp(mRecord.objectParams.emissivity * 100.0));
        exif.tMax = static_cast<std::int32_t>(RoundHalfUp(mRecord.calibParams.TMax));
        exif.tMin = static_cast<std::int32_t>(RoundHalfUp(mRecord.calibParams.TMin));
        exif.hFoVTenths = static_cast<std::int32_t>(RoundHalfUp(mRecord.calibInfo.lensHFoV * 10.0));
        exif.subjectDistance =
            static_cast<std::int32_t>(RoundHalfUp(mRecord.objectParams.objectDistance * 100.0));
        exif.exposure = static_cast<std::int32_t>(RoundHalfUp(mRecord.extendedImageInfo.dp[0].Data * 10.0));
        exif.digitalZoom = static_cast<std::int32_t>(RoundHalfUp(mRecord.displayParams.zoomFactor * 10.0));
        exif.focalLength = mRecord.calibInfo.lensFocLenTenths;
        exif.radiometricKind = 1;
    } else if (type == EXTRACT_EXIF_VISUAL) {
        exif.radiometricKind = 2;
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::PrintData(unsigned indent, Printer printer) {
    printer(indent, "BASIC_IMAGE_DATA_T {");
    RESULT result = VEXO::RES_OK;
    auto* bytes = reinterpret_cast<char*>(&mRecord);
    // EXTENDED_PRES_PAR_T is not part of the dump.
    for (unsigned i = 0; i < kExtendedPresent; ++i) {
        const auto& sub = records::kBasicImageDataSubRecords[i];
        printer(indent + 1, "%s {", sub.typeName);
        result |= CSystemImagePart::PrintData(indent + 2, bytes + sub.offset, sub.table, printer);
        printer(indent + 1, "};");
    }
    printer(indent, "};");
    return result;
}

RESULT CBasicImageData::SetCrop(double fx, double fy, double /*ox*/, double /*oy*/) {
    GEOMETRIC_INFO_T& g = mRecord.geometricInfo;
    g.imageWidth = static_cast<std::uint16_t>(g.imageWidth / fx);
    g.lastValidX = static_cast<std::uint16_t>(g.imageWidth - 1);
    g.imageHeight = static_cast<std::uint16_t>(g.imageHeight / fy);
    g.lastValidY = static_cast<std::uint16_t>(g.imageHeight - 1);
    return VEXO::RES_OK;
}

RESULT CBasicImageData::SetRotate(int angle) {
    if (angle != 90 && angle != -90) {
        return VEXO::ERR_UNSUPPORTED;
    }
    DISPLAY_PAR_T& display = mRecord.displayParams;
    const std::int16_t x = display.xpanVal;
    const std::int16_t y = display.ypanVal;
    display.xpanVal = static_cast<std::int16_t>(angle == 90 ? -y : y);
    display.ypanVal = static_cast<std::int16_t>(angle == 90 ? x : -x);
    const std::int16_t tilt = mRecord.imageInfo.tiltDeg;
    if (tilt > 0) {
        mRecord.imageInfo.tiltDeg = static_cast<std::int16_t>((tilt + (angle == 90 ? 90 : 270)) % 360);
    }
    GEOMETRIC_INFO_T& g = mRecord.geometricInfo;
    std::swap(g.imageWidth, g.imageHeight);
    g.lastValidX = static_cast<std::uint16_t>(g.imageWidth - 1);
    g.lastValidY = static_cast<std::uint16_t>(g.imageHeight - 1);
    return VEXO::RES_OK;
}

RESULT CBasicImageData::SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int /*dx*/, int /*dy*/) {
    if (part != SYSIMG_PIXEL_DATA) {
        return VEXO::RES_OK;
    }
    GEOMETRIC_INFO_T& g = mRecord.geometricInfo;
    g.imageWidth = static_cast<std::uint16_t>(g.imageWidth * factor);
    g.imageHeight = static_cast<std::uint16_t>(g.imageHeight * factor);
    g.lastValidX = static_cast<std::uint16_t>(g.imageWidth - 1);
    g.lastValidY = static_cast<std::uint16_t>(g.imageHeight - 1);
    if (factor > 1.0) {
        g.minMeasRadius = static_cast<std::uint16_t>(g.minMeasRadius * factor);
    }
    return VEXO::RES_OK;
}
