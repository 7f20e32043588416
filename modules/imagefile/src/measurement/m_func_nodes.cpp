#include <imagefile/measurement/m_func_nodes.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"
#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

IMeasureRecord* MFuncNodeRef::Record() const {
    if (record != nullptr) {
        return record;
    }
    if (container == nullptr) {
        return nullptr;
    }
    return dynamic_cast<IMeasureRecord*>(container->GetSystemImagePart(imageType, SYSIMG_MEASURE_DATA));
}

CMeasureFunc* MFuncNodeRef::Find() const {
    IMeasureRecord* found = Record();
    return found != nullptr ? found->GetMFunc(type, id) : nullptr;
}

namespace {

constexpr std::uint16_t kRawCalcBit = 1u << MFR_RAW;

// The names "prioRes" and "referenceType" offer per shape type; a list is published, not enforced.
const char* const kSpotRefTypes[] = {"valueT", nullptr};
const char* const kAreaRefTypes[] = {"maxT", "minT", "avgT", "medianT", nullptr};
const char* const kBoxPrio[] = {"max", "min", "avg", "iso", "power", nullptr};
const char* const kCirclePrio[] = {"max", "min", "avg", "iso", nullptr};
const char* const kLinePrio[] = {"value", "max", "min", "avg", "iso", nullptr};

struct TypeChoices {
    MFUNC_TYPE_T type;
    const char* const* prioRes;
    const char* const* referenceType;
};
const TypeChoices kTypeChoices[] = {
    {MFUNC_SPOT, nullptr, kSpotRefTypes},       {MFUNC_BOX, kBoxPrio, kAreaRefTypes},
    {MFUNC_CIRCLE, kCirclePrio, kAreaRefTypes}, {MFUNC_LINE, kLinePrio, kAreaRefTypes},
    {MFUNC_POLYLINE, kLinePrio, kAreaRefTypes},
};

// The names the node of this name offers for a function of type; null when it offers no list.
const char* const* ChoicesOf(MFUNC_TYPE_T type, const char* name) {
    for (const TypeChoices& choices : kTypeChoices) {
        if (choices.type != type) {
            continue;
        }
        if (std::strcmp(name, "prioRes") == 0) {
            return choices.prioRes;
        }
        return std::strcmp(name, "referenceType") == 0 ? choices.referenceType : nullptr;
    }
    return nullptr;
}

// The "calcMask" limit of the types whose valid mask is known here; -1 for the others.
int TypeCalcMaskLimit(MFUNC_TYPE_T type) {
    switch (type) {
        case MFUNC_SPOT:
            return CMSpot::kValidCalcMask;
        case MFUNC_BOX:
            return CMBox::GetAllowedCalcMask() & VEXO::CMAreaStats::kValidCalcMask;
        case MFUNC_CIRCLE:
            // Circles and ellipses share the type and the capability that sets their allowed masks.
            return CMCircle::GetAllowedCalcMask() & VEXO::CMAreaStats::kValidCalcMask;
        case MFUNC_LINE:
            return (CMLine::GetAllowedCalcMask() & VEXO::CMAreaStats::kValidCalcMask) | 0x4002;
        case MFUNC_POLYLINE:
            return (CMPolyLine::GetAllowedCalcMask() & VEXO::CMAreaStats::kValidCalcMask) | 0x4002;
        default:
            return kMFuncTypeCalcMaskLimit;
    }
}

// The published choices and limits describe what a writer may pick; a value set otherwise (a mirror subtree,
// a later allowed mask) is still read as it is.
template <typename T>
RESULT SetUnlisted(CResourceValue& value, T content) {
    if (value.Set(content) != VEXO::RES_OK) {
        value = CResourceValue(content, value.Hint());
    }
    return VEXO::RES_OK;
}

// What a write asks the node to do once the lock is gone.
struct WriteContext {
    const MFuncNodeRef& ref;
    IMeasureRecord* record;
    // The node of the reference function a write displaced, held open: its "isReference" node is told once
    // the image lock is gone.
    VEXO::CServerResource* displaced = nullptr;
    // The write asked for what the function holds already: nobody is told.
    bool unchanged = false;
};

using Getter = RESULT (*)(const MFuncNodeRef& ref, const CMeasureFunc& func, CResourceValue& value);
using Setter = RESULT (*)(WriteContext& context, CMeasureFunc& func, const CResourceValue& value);

const CBasicImageData* ImageOf(const MFuncNodeRef& ref) {
    return ref.container != nullptr ? ref.container->GetBasicImageData(ref.imageType) : nullptr;
}

void ClearDelta(IMeasureRecord* record) {
    if (record != nullptr) {
        record->SetReferenceTempDelta(VEXO::CTemperature(0.0));
    }
}

// The local parameters are single precision: a value that is no number or beyond that range is refused.
RESULT SetFloat(bool (CMeasureFunc::*set)(float), CMeasureFunc& func, const CResourceValue& value) {
    const double v = value.GetDouble();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    (func.*set)(static_cast<float>(v));
    return VEXO::RES_OK;
}

RESULT SetEmissivity(CMeasureFunc& func, const CResourceValue& value) {
    const double v = value.GetDouble();
    // The function would keep its emissivity silently: the writer learns why.
    if (!(v >= 0.0 && v <= 1.0)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    return SetFloat(&CMeasureFunc::SetLocalEmissivity, func, value);
}

// Opens the node of the record's reference function when it is another function than func.
VEXO::CServerResource* OpenOtherReference(const IMeasureRecord& record, const CMeasureFunc& func) {
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    record.GetReferenceFunc(type, id);
    if (type == MFUNC_NONE || (type == func.GetFuncType() && id == func.Id())) {
        return nullptr;
    }
    const CMeasureFunc* other = record.GetMFunc(type, id);
    VEXO::CServerResource* node = other != nullptr ? other->GetNode() : nullptr;
    if (node != nullptr) {
        node->Open();
    }
    return node;
}

RESULT SetIsReference(WriteContext& context, CMeasureFunc& func, const CResourceValue& value) {
    if (context.record == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    const bool was = func.IsReference();
    if (value.GetBool()) {
        VEXO::CServerResource* displaced = OpenOtherReference(*context.record, func);
        if (const RESULT set = func.SetReference(true); set != VEXO::RES_OK) {
            VEXO::CloseServerResource(displaced);
            return set;
        }
        context.displaced = displaced;
        ClearDelta(context.record);
    } else if (was) {
        context.record->SetReferenceFunc(MFUNC_NONE, 0);
        ClearDelta(context.record);
    }
    return VEXO::RES_OK;
}

RESULT SetActive(WriteContext& context, CMeasureFunc& func, const CResourceValue& value) {
    const bool active = value.GetBool();
    if (active == func.IsActive()) {
        context.unchanged = true;
        return VEXO::RES_OK;
    }
    func.SetActive(active, ImageOf(context.ref));
    if (!active && func.IsReference()) {
        ClearDelta(context.record);
    }
    return VEXO::RES_OK;
}

RESULT SetCalcMask(WriteContext& /*context*/, CMeasureFunc& func, const CResourceValue& value) {
    const int mask = value.GetInt();
    if ((mask & ~static_cast<int>(func.GetValidCalcMask())) != 0) {
        return VEXO::ERR_BAD_DATA;
    }
    func.SetCalcMask(static_cast<std::uint16_t>(mask));
    return VEXO::RES_OK;
}

RESULT SetParMask(WriteContext& /*context*/, CMeasureFunc& func, const CResourceValue& value) {
    const int mask = value.GetInt();
    if ((mask & 0x3FF) != mask) {
        return VEXO::ERR_BAD_DATA;
    }
    func.SetLocalParamMask(static_cast<std::uint16_t>(mask));
    return VEXO::RES_OK;
}

RESULT SetRawActive(WriteContext& /*context*/, CMeasureFunc& func, const CResourceValue& value) {
    std::uint16_t mask = func.GetCalcMask();
    mask = static_cast<std::uint16_t>(value.GetBool() ? (mask | kRawCalcBit) : (mask & ~kRawCalcBit));
    func.SetCalcMask(mask);
    return VEXO::RES_OK;
}

RESULT SetReferenceType(WriteContext& /*context*/, CMeasureFunc& func, const CResourceValue& value) {
    const MFRidEnum id = CMeasureFunc::ResNameToMFRid(value.GetAscii());
    if (id == MFR_NONE) {
        return VEXO::ERR_BAD_DATA;
    }
    return func.SetReferenceType(id);
}

struct DefNode {
    const char* name;
    CResourceValue::VALUE_TYPE_T type;
    CResourceValue::VALUE_HINT_T hint;
    Getter get;
    Setter set;
};

// Every definition node a function may publish; a shape picks its own by name.
const DefNode kDefNodes[] = {
    {"active", CResourceValue::RES_VAL_BOOL, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) { return v.Set(f.IsActive()); },
     SetActive},
    {"rawActive", CResourceValue::RES_VAL_BOOL, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return v.Set((f.GetCalcMask() & kRawCalcBit) != 0);
     },
     SetRawActive},
    {"emissivity", CResourceValue::RES_VAL_DOUBLE, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return v.Set(static_cast<double>(f.GetLocalEmissivity()));
     },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) { return SetEmissivity(f, v); }},
    {"objectDistance", CResourceValue::RES_VAL_DOUBLE, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return v.Set(static_cast<double>(f.GetLocalDistance()));
     },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) {
         return SetFloat(&CMeasureFunc::SetLocalDistance, f, v);
     }},
    {"ambTemp", CResourceValue::RES_VAL_DOUBLE, CResourceValue::HINT_KELVIN,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return v.Set(static_cast<double>(f.GetLocalTAmb()));
     },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) {
         return SetFloat(&CMeasureFunc::SetLocalTAmb, f, v);
     }},
    {"parMask", CResourceValue::RES_VAL_INT32, CResourceValue::HINT_HEX,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return v.Set(static_cast<int>(f.GetLocalParamMask()));
     },
     SetParMask},
    {"calcMask", CResourceValue::RES_VAL_INT32, CResourceValue::HINT_HEX,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return SetUnlisted(v, static_cast<int>(f.GetCalcMask()));
     },
     SetCalcMask},
    {"prioRes", CResourceValue::RES_VAL_ASCII, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         return SetUnlisted(v, CMeasureFunc::PrioResToResName(f.GetPrioFunc()));
     },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) {
         // An unknown name or a result that is switched off is ignored; the write succeeds.
         f.SetPrioFunc(CMeasureFunc::ResNameToPrioRes(v.GetAscii()));
         return VEXO::RES_OK;
     }},
    {"label", CResourceValue::RES_VAL_UNICODE, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) { return v.Set(f.GetLabel()); },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) { return f.SetLabel(v.GetUnicode()); }},
    {"isReference", CResourceValue::RES_VAL_BOOL, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) { return v.Set(f.IsReference()); },
     SetIsReference},
    {"referenceType", CResourceValue::RES_VAL_ASCII, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         const char* name = CMeasureFunc::MFRidToResName(f.GetReferenceType());
         return SetUnlisted(v, name != nullptr ? name : "");
     },
     SetReferenceType},
    {"referenceTemp", CResourceValue::RES_VAL_DOUBLE, CResourceValue::HINT_KELVIN,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) {
         VEXO::CTemperature temp(0.0);
         f.GetReferenceTemp(temp);
         return v.Set(temp.Value(VEXO::CTemperature::TEMP_UNIT_KELVIN));
     },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) {
         if (!std::isfinite(v.GetDouble())) {
             return VEXO::ERR_OUT_OF_RANGE;
         }
         return f.SetReferenceTemp(VEXO::CTemperature(v.GetDouble()));
     }},
    {"usesGrid", CResourceValue::RES_VAL_BOOL, CResourceValue::HINT_NONE,
     [](const MFuncNodeRef&, const CMeasureFunc& f, CResourceValue& v) { return v.Set(f.UsesGrid()); },
     [](WriteContext&, CMeasureFunc& f, const CResourceValue& v) { return f.SetUsesGrid(v.GetBool()); }},
};

class CResMFuncDef : public CResSysimgBase {
public:
    CResMFuncDef(const DefNode& def, const MFuncNodeRef& ref, const CResourceValue& initial)
        : CResSysimgBase(def.name, initial, kMFuncDefAttr), mDef(def), mRef(ref) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const MFuncAccess<> access(mRef, SysimgNodeLock::kRead);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        return mDef.get(mRef, *access.Func(), value);
    }

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        WriteContext context{mRef, mRef.Record()};
        {
            MFuncAccess<> access(mRef, SysimgNodeLock::kWrite);
            if (access.Result() != VEXO::RES_OK) {
                return access.Result();
            }
            if (const RESULT set = mDef.set(context, *access.Func(), value); set != VEXO::RES_OK) {
                return set;
            }
            if (context.unchanged) {
                return VEXO::RES_OK;
            }
            if (context.record != nullptr) {
                context.record->MarkUpdated();
            }
        }
        changed = true;
        TellDisplaced(context.displaced);
        return VEXO::RES_OK;
    }

private:
    // The former reference function's subscribers learn through its own node that it is none any more.
    static void TellDisplaced(VEXO::CServerResource* displaced) {
        if (displaced == nullptr) {
            return;
        }
        VEXO::OpenedNode node;
        if (displaced->OpenChild(VEXO::CResourcePath("isReference"), node.out()) == VEXO::RES_OK) {
            node->Set(CResourceValue(false));
        }
        displaced->Close();
    }

    const DefNode& mDef;
    MFuncNodeRef mRef;
};

// The raw frame: the record's frame-buffer rectangle, else the image's whole pixel block.
bool FrameSize(const IMeasureRecord& record, const CBasicImageData& image, std::size_t& pixels) {
    VEXO::CVexoRect frame = record.GetFramebufRect();
    if (frame.IsEmpty()) {
        frame = VEXO::CVexoRect(image.GetGeometricInfo()->imageWidth, image.GetGeometricInfo()->imageHeight);
    }
    if (frame.IsEmpty()) {
        return false;
    }
    pixels = static_cast<std::size_t>(frame.Width()) * static_cast<std::size_t>(frame.Height());
    return true;
}

// The bytes of the node at path: the tree's code when it cannot be opened or read.
RESULT ReadBlock(const VEXO::CServerResource& self, const char* path, std::vector<unsigned short>& pixels,
                 std::size_t& bytes) {
    VEXO::CResourceTree* tree = self.GetTree();
    if (tree == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    VEXO::OpenedNode node;
    if (const RESULT opened = tree->OpenResource(VEXO::CResourcePath(path), node.out());
        opened != VEXO::RES_OK) {
        return opened;
    }
    CResourceValue value;
    if (const RESULT read = node->Get(value); read != VEXO::RES_OK) {
        return read;
    }
    char* data = nullptr;
    unsigned size = 0;
    if (const RESULT got = value.GetAsTransparent(&data, size, CResourceValue::COPY_OWN);
        got != VEXO::RES_OK) {
        return got;
    }
    bytes = size;
    pixels.assign((size + 1) / 2, 0);
    if (size > 0) {
        std::memcpy(pixels.data(), data, size);
    }
    delete[] data;
    return VEXO::RES_OK;
}

// The "finalCalc" step with the function already looked up under the write lock.
RESULT FinalCalcStep(const MFuncNodeRef& ref, const MFuncAccess<>& access) {
    CBasicImageData* image =
        ref.container != nullptr ? ref.container->GetBasicImageData(ref.imageType) : nullptr;
    IMeasureRecord* record = ref.Record();
    CMarkerBaseList* list = record != nullptr ? record->GetMFuncList() : nullptr;
    if (image == nullptr || list == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    if (access.Result() != VEXO::RES_OK || !access.Func()->IsActive()) {
        return access.Result() != VEXO::RES_OK ? access.Result() : VEXO::ERR_NOT_FOUND;
    }
    return access.Func()->FinalCalc(image->GetMeasureConv(), list);
}

// "preCalc", "finalCalc", "commitResult": one evaluation step of the function. Each step changes the
// function's statistics and results, so it runs under the image's write lock (two writers of triggers, or a
// trigger and the recalculation, never evaluate one function at once). The image's sweep of changed nodes
// never reports them.
class CResMFuncControl : public CResSysimgBase {
public:
    enum Step { kPreCalc, kFinalCalc, kCommitResult };

    CResMFuncControl(const char* name, const CResourceValue& initial, Step step, const MFuncNodeRef& ref)
        : CResSysimgBase(name, initial, kMFuncControlAttr), mStep(step), mRef(ref) {}

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        const RESULT result = mStep == kPreCalc ? PreCalc(value) : RunStep(value);
        if (result == VEXO::RES_OK) {
            changed = true;
        }
        return result;
    }
    RESULT StoreCurrent() override { return VEXO::RES_OK; }
    bool StoredCurrentEqual() override { return true; }

private:
    RESULT PreCalc(const CResourceValue& value) {
        const char* path = value.GetAscii();
        if (path[0] == '\0') {
            return VEXO::ERR_BAD_DATA;
        }
        std::vector<unsigned short> pixels;
        std::size_t bytes = 0;
        if (const RESULT read = ReadBlock(*this, path, pixels, bytes); read != VEXO::RES_OK) {
            return read;
        }
        const MFuncAccess<> access(mRef, SysimgNodeLock::kWrite);
        CBasicImageData* image =
            mRef.container != nullptr ? mRef.container->GetBasicImageData(mRef.imageType) : nullptr;
        IMeasureRecord* record = mRef.Record();
        CMarkerBaseList* list = record != nullptr ? record->GetMFuncList() : nullptr;
        std::size_t frame = 0;
        if (image == nullptr || list == nullptr || !FrameSize(*record, *image, frame)) {
            return VEXO::ERR_BAD_DATA;
        }
        // The function reads anywhere in the frame: a block that does not cover it is refused.
        if (bytes < frame * 2) {
            return VEXO::ERR_BAD_DATA;
        }
        if (access.Result() != VEXO::RES_OK || !access.Func()->IsActive()) {
            return access.Result() != VEXO::RES_OK ? access.Result() : VEXO::ERR_NOT_FOUND;
        }
        access.Func()->PreCalc(image, image->GetMeasureConv(), pixels.data(), list);
        return VEXO::RES_OK;
    }

    RESULT RunStep(const CResourceValue& value) {
        const MFuncAccess<> access(mRef, SysimgNodeLock::kWrite);
        if (mStep == kCommitResult) {
            if (access.Result() != VEXO::RES_OK || !access.Func()->IsActive()) {
                return access.Result() != VEXO::RES_OK ? access.Result() : VEXO::ERR_NOT_FOUND;
            }
            return access.Func()->CommitResult(value.GetBool());
        }
        return FinalCalcStep(mRef, access);
    }

    Step mStep;
    MFuncNodeRef mRef;
};

// "referenceTempDelta" and the corners of "minRect", read at each access.
class CResMFuncReadOnly : public CResSysimgBase {
public:
    enum Kind { kDelta, kLeft, kTop, kRight, kBottom };

    CResMFuncReadOnly(const char* name, const CResourceValue& initial, Kind kind, const MFuncNodeRef& ref)
        : CResSysimgBase(name, initial, kMFuncReadOnlyAttr), mKind(kind), mRef(ref) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const MFuncAccess<> access(mRef, SysimgNodeLock::kRead);
        if (mKind == kDelta) {
            // The delta is the record's: no function is needed, but a record is.
            const IMeasureRecord* record = mRef.Record();
            if (record == nullptr) {
                return VEXO::ERR_NOT_FOUND;
            }
            if (access.Result() != VEXO::RES_OK && access.Result() != VEXO::ERR_NOT_FOUND) {
                return access.Result();
            }
            return value.Set(record->GetReferenceTempDelta().Value(VEXO::CTemperature::TEMP_UNIT_KELVIN));
        }
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        VEXO::CVexoRect rect;
        access.Func()->GetMinCalcRect(rect);
        const int corners[] = {rect.left, rect.top, rect.right, rect.bottom};
        return value.Set(corners[mKind - kLeft]);
    }
    RESULT SetImpl(CResourceValue& /*value*/, bool& changed) override {
        changed = false;
        return VEXO::ERR_UNSUPPORTED;
    }

private:
    Kind mKind;
    MFuncNodeRef mRef;
};

}  // namespace

RESULT AddMFuncDefNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, const char* const* names,
                        unsigned count, int limitX, int limitY, int calcMaskLimit) {
    const int maskLimit = calcMaskLimit >= 0 ? calcMaskLimit : TypeCalcMaskLimit(ref.type);
    for (unsigned i = 0; i < count; ++i) {
        // A spot's coordinates are its own geometry nodes.
        if (const bool x = std::strcmp(names[i], "x") == 0; x || std::strcmp(names[i], "y") == 0) {
            if (const RESULT added = VEXO::AddChild(
                    node,
                    MakeMSpotCoordNode(x ? 0 : 1, limitX > 0 || limitY > 0, 0, x ? limitX : limitY, ref));
                added != VEXO::RES_OK) {
                return added;
            }
            continue;
        }
        for (const DefNode& def : kDefNodes) {
            if (std::strcmp(def.name, names[i]) != 0) {
                continue;
            }
            CResourceValue initial(def.type);
            if (std::strcmp(def.name, "calcMask") == 0 && maskLimit >= 0) {
                initial = CResourceValue(maskLimit, 0, maskLimit, def.hint);
            } else if (const char* const* choices = ChoicesOf(ref.type, def.name); choices != nullptr) {
                initial = CResourceValue(choices[0], choices, def.hint, true);
            } else if (def.hint != CResourceValue::HINT_NONE) {
                initial.SetHint(def.hint);
            }
            if (const RESULT added = VEXO::AddChild(node, new CResMFuncDef(def, ref, initial));
                added != VEXO::RES_OK) {
                return added;
            }
        }
    }
    return VEXO::RES_OK;
}

RESULT AddMFuncControlNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref) {
    for (const char* name : {"preCalc", "finalCalc", "commitResult"}) {
        if (const RESULT added = AddMFuncControlNode(node, ref, name); added != VEXO::RES_OK) {
            return added;
        }
    }
    return VEXO::RES_OK;
}

RESULT AddMFuncControlNode(VEXO::CServerResource* node, const MFuncNodeRef& ref, const char* name) {
    struct Control {
        const char* name;
        CResourceValue initial;
        CResMFuncControl::Step step;
    };
    const Control controls[] = {
        {"preCalc", CResourceValue(""), CResMFuncControl::kPreCalc},
        {"finalCalc", CResourceValue(false), CResMFuncControl::kFinalCalc},
        {"commitResult", CResourceValue(false), CResMFuncControl::kCommitResult},
    };
    for (const Control& control : controls) {
        if (std::strcmp(control.name, name) == 0) {
            return VEXO::AddChild(node,
                                  new CResMFuncControl(control.name, control.initial, control.step, ref));
        }
    }
    return VEXO::ERR_BAD_PARAMETER;
}

RESULT RunMFuncFinalCalc(const MFuncNodeRef& ref) {
    const MFuncAccess<> access(ref, SysimgNodeLock::kWrite);
    return FinalCalcStep(ref, access);
}

RESULT AddMFuncRectNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref) {
    if (const RESULT added = VEXO::AddChild(
            node,
            new CResMFuncReadOnly("referenceTempDelta", CResourceValue(0.0), CResMFuncReadOnly::kDelta, ref));
        added != VEXO::RES_OK) {
        return added;
    }
    auto* rect = new VEXO::CServerResource("minRect", VEXO::CResource::RES_ENTRY, 0x113);
    if (const RESULT added = VEXO::AddChildAndOpen(node, rect); added != VEXO::RES_OK) {
        return added;
    }
    const char* const corners[] = {"x1", "y1", "x2", "y2"};
    RESULT result = VEXO::RES_OK;
    for (int i = 0; i < 4 && result == VEXO::RES_OK; ++i) {
        result = VEXO::AddChild(
            rect,
            new CResMFuncReadOnly(corners[i], CResourceValue(0),
                                  static_cast<CResMFuncReadOnly::Kind>(CResMFuncReadOnly::kLeft + i), ref));
    }
    rect->Close();
    return result;
}

RESULT OpenMFuncImageNode(CSystemImageContainer* container, SYSIMG_TYPE_T imageType, const char* folder,
                          unsigned id, VEXO::OpenedNode& node, SYSIMG_PART_NAME_T partName) {
    CSystemImagePart* part =
        container != nullptr ? container->GetSystemImagePart(imageType, partName) : nullptr;
    VEXO::CServerResource* partNode = part != nullptr ? part->GetPartNode() : nullptr;
    if (partNode == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    VEXO::CResourcePath path(folder);
    path.Append(VEXO::CResourcePath(id));
    return partNode->OpenChild(path, node.out());
}
