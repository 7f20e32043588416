// Init of the measurement data part: the configuration entries (once per process), the counts and options
// from the capabilities, and every function the image can hold, each in its default place below the folder
// node of its type.

#include <imagefile/measurement/measure_data.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_script.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/system_config.h>

#include "measure_data_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr char kRoot[] = "image.sysimg.measureFuncs";
constexpr int kCalcMaskDefault = 0xFDFF;
constexpr unsigned kTypeNodeAttr = 0x41000;
constexpr unsigned kScriptNodeAttr = 0x40000;
constexpr char kRegistry[] = "registry";

std::string Path(const char* branch, const char* leaf = nullptr) {
    std::string path = std::string(kRoot) + "." + branch;
    if (leaf != nullptr) {
        path += ".";
        path += leaf;
    }
    return path;
}

// A configuration entry: a subtree (no value) or a value with its default.
struct ConfigEntry {
    std::string path;
    bool branch;
    CResourceValue value;
};

std::vector<ConfigEntry> ConfigEntries() {
    const auto hex = [](int value) { return CResourceValue(value, CResourceValue::HINT_HEX); };
    const auto sub = [](const std::string& path) { return ConfigEntry{path, true, CResourceValue()}; };
    const auto val = [](const std::string& path, CResourceValue value) {
        return ConfigEntry{path, false, std::move(value)};
    };
    return {
        sub(kRoot),
        sub(Path("spot")),
        val(Path("spot", "maxCount"), CResourceValue(0)),
        val(Path("spot", "calcMask"), hex(kCalcMaskDefault)),
        sub(Path("mbox")),
        val(Path("mbox", "maxCount"), CResourceValue(0)),
        val(Path("mbox", "calcMask"), hex(kCalcMaskDefault)),
        val(Path("mbox", "allowedCalcMask"), hex(CMBox::GetAllowedCalcMask() & 0x7FFF)),
        sub(Path("mcircle")),
        val(Path("mcircle", "maxCount"), CResourceValue(0)),
        val(Path("mcircle", "isEllipse"), CResourceValue(false)),
        val(Path("mcircle", "calcMask"), hex(kCalcMaskDefault)),
        val(Path("mcircle", "allowedCalcMask"), hex(CMCircle::GetAllowedCalcMask())),
        sub(Path("mline")),
        val(Path("mline", "maxCount"), CResourceValue(0)),
        val(Path("mline", "calcMask"), hex(kCalcMaskDefault)),
        val(Path("mline", "allowedCalcMask"), hex(CMLine::GetAllowedCalcMask())),
        sub(Path("mpolyline")),
        val(Path("mpolyline", "maxCount"), CResourceValue(0)),
        val(Path("mpolyline", "calcMask"), hex(kCalcMaskDefault)),
        val(Path("mpolyline", "allowedCalcMask"), hex(CMPolyLine::GetAllowedCalcMask())),
        sub(Path("isotherm")),
        val(Path("isotherm", "maxCount"), CResourceValue(0)),
        val(Path("isotherm", "dual"), CResourceValue(false)),
        val(Path("isotherm", "fixScale"), CResourceValue(false)),
        val(Path("isotherm", "interval"), CResourceValue(false)),
        val(Path("isotherm", "invInterval"), CResourceValue(false)),
        val(Path("isotherm", "calcMask"), hex(kCalcMaskDefault)),
        sub(Path("reftemp")),
        val(Path("reftemp", "maxCount"), CResourceValue(0)),
        val(Path("reftemp", "calcMask"), hex(kCalcMaskDefault)),
        sub(Path("diff")),
        val(Path("diff", "maxCount"), CResourceValue(0)),
        val(Path("diff", "calcMask"), hex(kCalcMaskDefault)),
        sub(Path("script")),
        val(Path("script", "maxCount"), CResourceValue(0)),
    };
}

bool ReadCap(const VEXO::CSystemCapability& caps, const std::string& path, CResourceValue& value) {
    return caps.GetCapabilityValue(VEXO::CResourcePath(path.c_str()), value) == VEXO::RES_OK;
}

std::uint16_t CountOf(const CResourceValue& value) {
    return static_cast<std::uint16_t>(std::clamp(value.GetInt(), 0, 0xFFFF));
}

// The capability branch of a type whose count is still open; false when it is set or not offered.
bool Open(const VEXO::CSystemCapability& caps, const char* branch, MFUNC_TYPE_T type) {
    return CMeasureData::GetMFuncCount(type) == 0 &&
           caps.CapabilityExist(VEXO::CResourcePath(Path(branch).c_str()));
}

// Reads branch.maxCount into count and raises the counts of the types to it.
bool ReadCount(const VEXO::CSystemCapability& caps, const char* branch,
               std::initializer_list<MFUNC_TYPE_T> types, std::uint16_t& count) {
    CResourceValue value;
    if (!ReadCap(caps, Path(branch, "maxCount"), value)) {
        return false;
    }
    count = CountOf(value);
    for (MFUNC_TYPE_T type : types) {
        CMeasureData::SetMFuncCount(type, count);
    }
    return true;
}

void ReadAllowedMask(const VEXO::CSystemCapability& caps, const char* branch, bool (*set)(std::uint16_t)) {
    CResourceValue value;
    if (ReadCap(caps, Path(branch, "allowedCalcMask"), value)) {
        set(static_cast<std::uint16_t>(value.GetInt()));
    }
}

void ReadIsothermCaps(const VEXO::CSystemCapability& caps) {
    std::uint16_t count = 0;
    if (!ReadCount(caps, "isotherm", {MFUNC_ISOTHERM}, count)) {
        return;
    }
    unsigned allowed = 3;  // below and above
    if (count != 0) {
        const std::pair<const char*, unsigned> flags[] = {{"dual", 0x30},
                                                          {"fixScale", 0x108},
                                                          {"interval", 0x4},
                                                          {"invInterval", 0x40},
                                                          {"dewPoint", 0x80}};
        for (const auto& [name, bits] : flags) {
            CResourceValue value;
            if (ReadCap(caps, Path("isotherm", name), value) && value.GetBool()) {
                allowed |= bits;
            }
        }
    }
    CMeasureData::SetAllowedIsoTypes(allowed);
}

// Positions along the diagonal through the centre, alternately before and after it.
struct Stepper {
    int x;
    int y;
    int dx;
    int dy;
    void Next(int i) {
        dx = -dx;
        dy = -dy;
        x += i * dx;
        y += i * dy;
    }
};

}  // namespace

void CMeasureData::ApplyCapabilities(const VEXO::CSystemCapability& caps) {
    if (!caps.CapabilityExist(VEXO::CResourcePath(kRoot))) {
        return;
    }
    std::uint16_t count = 0;
    if (Open(caps, "spot", MFUNC_SPOT)) {
        ReadCount(caps, "spot", {MFUNC_SPOT}, count);
    }
    if (Open(caps, "mbox", MFUNC_BOX)) {
        ReadCount(caps, "mbox", {MFUNC_BOX}, count);
        ReadAllowedMask(caps, "mbox", &CMBox::SetAllowedCalcMask);
    }
    if (Open(caps, "mcircle", MFUNC_CIRCLE)) {
        ReadCount(caps, "mcircle", {MFUNC_CIRCLE}, count);
        CResourceValue value;
        if (ReadCap(caps, Path("mcircle", "isEllipse"), value)) {
            SetUseEllipse(value.GetBool());
        }
        ReadAllowedMask(caps, "mcircle",
                        UseEllipse() ? &CMEllipse::SetAllowedCalcMask : &CMCircle::SetAllowedCalcMask);
    }
    if (Open(caps, "mline", MFUNC_LINE)) {
        ReadCount(caps, "mline", {MFUNC_LINE, MFUNC_CURSOR}, count);
        ReadAllowedMask(caps, "mline", &CMLine::SetAllowedCalcMask);
    }
    if (Open(caps, "mpolyline", MFUNC_POLYLINE)) {
        ReadCount(caps, "mpolyline", {MFUNC_POLYLINE, MFUNC_CURSOR}, count);
        ReadAllowedMask(caps, "mpolyline", &CMPolyLine::SetAllowedCalcMask);
    }
    if (Open(caps, "isotherm", MFUNC_ISOTHERM)) {
        ReadIsothermCaps(caps);
    }
    const std::pair<const char*, MFUNC_TYPE_T> plain[] = {
        {"reftemp", MFUNC_REFTEMP}, {"diff", MFUNC_DIFF}, {"script", MFUNC_SCRIPT}};
    for (const auto& [branch, type] : plain) {
        if (Open(caps, branch, type)) {
            ReadCount(caps, branch, {type}, count);
        }
    }
}

RESULT CMeasureData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                          const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                          CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mFuncs = std::make_unique<CMarkerBaseList>();
    mPushed.reset();
    mRefType = MFUNC_NONE;
    mRefId = 0;
    mFramebuf = frameBuffer.primaryRect;
    if (mFramebuf.IsEmpty()) {
        // A frame not handed over (a stand-alone image, a part made again later) is the image's own size.
        TakeFramebufFromImage();
    }
    mRefDelta = VEXO::CTemperature(0.0);
    mGridCols = 0;
    mGridRows = 0;
    mGridMask.clear();
    mGridMap.clear();
    mGridValid = false;

    if (!mMeasureSet && image != nullptr && !image->GetIgnoreConfig() && sRunAddConfig) {
        AddConfigEntries();
    }
    ApplyCapabilities(VEXO::CSystemCapability());
    const CBasicImageData* basic = image != nullptr ? image->GetBasicImageData() : nullptr;
    mMinMeasRadius = basic != nullptr ? basic->GetGeometricInfo()->minMeasRadius : 0;
    mPushedRadius = mMinMeasRadius;
    SyncContent(VEXO::CResourcePath(kRegistry));
    MakeFunctions();
    if (!mMeasureSet && GetPartNode() != nullptr) {
        AddMeasureDataNodes(GetPartNode(), container, imageType);
    }
    return mMeasureSet ? VEXO::RES_OK : CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
}

void CMeasureData::AddConfigEntries() {
    VEXO::CSystemConfig config;
    for (const ConfigEntry& entry : ConfigEntries()) {
        const VEXO::CResourcePath path(entry.path.c_str());
        if (entry.branch) {
            config.AddConfig(path, false);
        } else {
            config.AddConfigValue(path, entry.value);
        }
    }
    sRunAddConfig = false;
}

VEXO::CServerResource* CMeasureData::MakeTypeNode(const char* name, unsigned attributes) {
    if (GetPartNode() == nullptr) {
        return nullptr;
    }
    // An image initialised again finds its folders in the tree already.
    VEXO::CResource* existing = nullptr;
    VEXO::CServerResource* made = nullptr;
    if (GetPartNode()->OpenChild(VEXO::CResourcePath(name), &existing) == VEXO::RES_OK &&
        existing != nullptr) {
        made = static_cast<VEXO::CServerResource*>(existing);
    } else {
        made = new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY,
                                         CMeasureFunc::GetDefaultResultResAttr() | attributes);
        if (VEXO::AddChildAndOpen(GetPartNode(), made) != VEXO::RES_OK) {  // deletes the node on failure
            return nullptr;
        }
    }
    mTypeNodes.push_back(made);
    return made;
}

void CMeasureData::AddFunction(std::unique_ptr<CMeasureFunc> func, const char* calcMaskBranch) {
    CResourceValue value;
    if (calcMaskBranch != nullptr &&
        ReadCap(VEXO::CSystemCapability(), Path(calcMaskBranch, "calcMask"), value)) {
        func->SetCalcMask(static_cast<std::uint16_t>(value.GetInt()));
    } else if (calcMaskBranch != nullptr && GetDefaultCalcMask() != 0) {
        func->SetCalcMask(GetDefaultCalcMask());
    }
    func->SyncContent(VEXO::CResourcePath(kRegistry));
    mFuncs->InsertMarker(std::move(func));
}

void CMeasureData::MakeFunctions() {
    const int w = mFramebuf.IsEmpty() ? 0 : mFramebuf.Width();
    const int h = mFramebuf.IsEmpty() ? 0 : mFramebuf.Height();
    CSystemImage* image = GetSystemImage();
    const CBasicImageData* basic = image != nullptr ? image->GetBasicImageData() : nullptr;
    CSystemImageContainer* container = GetContainer();
    const SYSIMG_TYPE_T type = GetImageType();
    IMeasureRecord* record = mMeasureSet ? this : nullptr;

    if (const int n = GetMFuncCount(MFUNC_SPOT); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("spot", kTypeNodeAttr);
        Stepper at{w / 2, h / 2, w / (n + 2), h / (n + 2)};
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                at.Next(i);
            }
            auto spot = std::make_unique<CMSpot>(parent, container, type, record, i + 1, at.x, at.y, basic);
            if (!mMeasureSet) {
                spot->SetActive(i == 0);
            }
            AddFunction(std::move(spot), "spot");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_BOX); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("mbox", kTypeNodeAttr);
        Stepper at{w / 3, h / 3, (w + w / 3 - w / 2) / (n + 2), (h + h / 3 - h / 2) / (n + 2)};
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                at.Next(i);
            }
            const int x = w < 1 ? 0 : std::clamp(at.x, 0, w - 1);
            const int y = h < 1 ? 0 : std::clamp(at.y, 0, h - 1);
            AddFunction(
                std::make_unique<CMBox>(parent, container, type, record, i + 1, x, y, w / 3, h / 3, basic),
                "mbox");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_CIRCLE); n > 0) {
        const bool ellipse = UseEllipse();
        VEXO::CServerResource* parent = MakeTypeNode(ellipse ? "mellipse" : "mcircle", kTypeNodeAttr);
        Stepper at{w / 2, h / 2, w / (n + 2), h / (n + 2)};
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                at.Next(i);
            }
            std::unique_ptr<CMeasureFunc> func;
            if (ellipse) {
                func = std::make_unique<CMEllipse>(parent, container, type, record, i + 1, at.x, at.y, w / 10,
                                                   h / 10, basic);
            } else {
                func = std::make_unique<CMCircle>(parent, container, type, record, i + 1, at.x, at.y, w / 10,
                                                  basic);
            }
            AddFunction(std::move(func), "mcircle");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_LINE); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("mline", kTypeNodeAttr);
        for (int i = 0; i < n; ++i) {
            AddFunction(std::make_unique<CMLine>(parent, container, type, record, i + 1, 0, h / 2, w - 1,
                                                 h / 2, h / 3, basic),
                        "mline");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_POLYLINE); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("mpolyline", kTypeNodeAttr);
        const MF_POLYPT_FUNC_DEF_DATA_T points[2] = {
            {0, static_cast<std::int16_t>(h / 2)},
            {static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h / 2)}};
        for (int i = 0; i < n; ++i) {
            AddFunction(
                std::make_unique<CMPolyLine>(parent, container, type, record, i + 1, points, w / 2, basic),
                "mpolyline");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_ISOTHERM); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("isotherm", kTypeNodeAttr);
        for (int i = 0; i < n; ++i) {
            AddFunction(std::make_unique<CMIsotherm>(parent, container, type, record, i + 1, MFISO_ABOVE,
                                                     MFISO_TRANSPARENT, MFISO_COLOR_KEEP, nullptr, -1, -1,
                                                     GetAllowedIsoTypes(), 308.15f, 303.15f),
                        "isotherm");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_REFTEMP); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("reftemp", kTypeNodeAttr);
        for (int i = 0; i < n; ++i) {
            AddFunction(
                std::make_unique<CMRef>(parent, container, type, record, i + 1, VEXO::CTemperature(293.15)),
                "reftemp");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_DIFF); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("diff", kTypeNodeAttr);
        CMDiff::SetDefaultTerm(0, MFUNC_SPOT, 1, MFR_VALUE);
        CMDiff::SetDefaultTerm(1, MFUNC_REFTEMP, 1, MFR_VALUE);
        for (int i = 0; i < n; ++i) {
            auto diff = std::make_unique<CMDiff>(parent, container, type, record, i + 1, MFUNC_SPOT, 1,
                                                 MFR_VALUE, MFUNC_REFTEMP, 1, MFR_VALUE);
            diff->SetActive(false);
            AddFunction(std::move(diff), "diff");
        }
    }
    if (const int n = GetMFuncCount(MFUNC_SCRIPT); n > 0) {
        VEXO::CServerResource* parent = MakeTypeNode("script", kScriptNodeAttr);
        for (int i = 0; i < n; ++i) {
            auto script = std::make_unique<CMScript>(parent, container, type, record, i + 1, CText(""),
                                                     nullptr, 0, CText(""), nullptr);
            script->SetActive(false);
            AddFunction(std::move(script), nullptr);
        }
    }
}
