// The alarm leaves: the lock-and-look-up frame, and one table row per leaf with its node value, what a get
// writes, what a set calls and which nodes it refreshes afterwards.

#include <imagefile/measurement/alarm_instr.h>

#include <strings.h>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_path.h>

#include "../system_image/sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// get and set for everybody, persistent, subscribable, notify parent, locks for itself.
constexpr unsigned kLeafAttr = 0x445333;
// The same without persistent and notify parent.
constexpr unsigned kTrigAttr = 0x404333;
// get for everybody, set for the owner, subscribable, locks for itself.
constexpr unsigned kUpdatedAttr = 0x404113;
// The tree does not tell a parameter leaf's subscribers: its own diff refresh does.
constexpr unsigned kNoTreeNotify = 0x8000;

const char* const kConditions[] = {"BELOW", "ABOVE", "MATCH", nullptr};
const char* const kKindNames[] = {nullptr, "measfunc", "humidity", "insulation"};

// What a set did: its answer, whether the part is marked changed, and the refreshes to run after the lock
// is released, in order (a path below the image node, or the measurement records).
struct Outcome {
    RESULT result = VEXO::RES_OK;
    bool mark = true;
    std::vector<std::string> refresh;

    void Records() { refresh.emplace_back(); }
    void Func(const char* type, unsigned id, const char* leaf) {
        refresh.push_back(std::string("measureFuncs.") + type + "." + std::to_string(id) + "." + leaf);
    }
    // The setter's answer: a refusal goes back, "changed" and "no change" become answer.
    void Take(RESULT setter, RESULT answer = VEXO::RES_OK) {
        result = setter == VEXO::RES_OK || setter == VEXO::ERR_NO_CHANGE ? answer : setter;
    }
    bool Refused() const { return result != VEXO::RES_OK && result != VEXO::ERR_NO_CHANGE; }
};

using Getter = RESULT (*)(const CAlarm& alarm, bool active, CResourceValue& value);
using Setter = void (*)(CAlarm& alarm, const CResourceValue& value, Outcome& out);

// What a leaf reads of the alarm before it changes one part of it.
struct Watched {
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum result = MFR_NONE;
    explicit Watched(const CAMeasFunc& alarm) { alarm.GetMeasFunc(type, id, result); }
};
struct Coverage {
    unsigned box = 0;
    float threshold = 0;
    explicit Coverage(const CAlarm& alarm) { alarm.GetIsoCoverage(box, threshold); }
};
struct Beep {
    bool audio = false;
    bool visual = false;
    explicit Beep(const CAlarm& alarm) { alarm.GetBeep(audio, visual); }
};

// A value the model takes as unsigned; false for a negative one.
bool Unsigned(const CResourceValue& value, unsigned& out) {
    if (value.GetInt() < 0) {
        return false;
    }
    out = static_cast<unsigned>(value.GetInt());
    return true;
}

// A derived temperature: undefined rather than a number that is none.
RESULT PutTemp(float kelvin, CResourceValue& value) {
    if (!std::isfinite(kelvin)) {
        return VEXO::ERR_UNDEFINED_STATE;
    }
    return value.Set(static_cast<double>(kelvin));
}

template <typename Kind, typename F>
RESULT GetKind(const CAlarm& alarm, F read) {
    const auto* kind = dynamic_cast<const Kind*>(&alarm);
    return kind != nullptr ? read(*kind) : VEXO::ERR_NOT_FOUND;
}

template <typename Kind, typename F>
void SetKind(CAlarm& alarm, Outcome& out, F write) {
    auto* kind = dynamic_cast<Kind*>(&alarm);
    if (kind == nullptr) {
        out.result = VEXO::ERR_NOT_FOUND;
        out.mark = false;
        return;
    }
    write(*kind);
}

void SetFlagBit(CAlarm& alarm, const CResourceValue& value, std::uint16_t bit, Outcome& out) {
    const std::uint16_t flags = alarm.GetFlags();
    out.result = alarm.SetFlags(static_cast<std::uint16_t>(value.GetBool() ? (flags | bit) : (flags & ~bit)));
    if (out.result == VEXO::RES_OK) {
        out.Records();
    }
}

// The measurement-function leaves refresh the records while the alarm shows on its isotherm.
void AfterMeasFunc(const CAlarm& alarm, RESULT setter, Outcome& out) {
    out.Take(setter);
    if (!out.Refused() && (alarm.GetFlags() & CAlarm::kIsoIndication) != 0) {
        out.Records();
    }
}

// The parameter leaves: the three parameters with one replaced.
template <typename Kind, int Index>
void SetParam(CAlarm& alarm, const CResourceValue& value, Outcome& out) {
    SetKind<Kind>(alarm, out, [&](Kind& kind) {
        float p[3] = {};
        if constexpr (std::is_same_v<Kind, CAHumidity>) {
            kind.GetAirParams(p[0], p[1], p[2]);
            p[Index] = static_cast<float>(value.GetDouble());
            out.Take(kind.SetAirParams(p[0], p[1], p[2], true));
        } else {
            kind.GetInsulationParams(p[0], p[1], p[2]);
            p[Index] = static_cast<float>(value.GetDouble());
            out.Take(kind.SetInsulationParams(p[0], p[1], p[2], true));
        }
        out.Records();
    });
}

template <typename Kind, int Index>
RESULT GetParam(const CAlarm& alarm, bool /*active*/, CResourceValue& value) {
    return GetKind<Kind>(alarm, [&](const Kind& kind) {
        float p[3] = {};
        if constexpr (std::is_same_v<Kind, CAHumidity>) {
            kind.GetAirParams(p[0], p[1], p[2]);
        } else {
            kind.GetInsulationParams(p[0], p[1], p[2]);
        }
        return value.Set(static_cast<double>(p[Index]));
    });
}

}  // namespace

struct CResAlarmLeaf::Spec {
    const char* name;
    CResourceValue (*initial)();
    unsigned attributes;
    Getter get;        // null: the node's own value
    Setter set;        // null: the value is derived and a set is refused
    bool storeFirst;   // the node's own value takes the value first: its limits or list check it
    bool diffRefresh;  // a parameter: the alarm's leaves whose values move are told
    // A set that needs the image's measurement functions itself (measFuncUpdated).
    void (*setInImage)(CAlarm& alarm, CMeasureData* data, Outcome& out) = nullptr;
};

namespace {

using Spec = CResAlarmLeaf::Spec;

CResourceValue BoolValue() {
    return CResourceValue(false);
}
CResourceValue IntValue() {
    return CResourceValue(0);
}
CResourceValue DoubleValue() {
    return CResourceValue(0.0);
}

const Spec kActive{"active",
                   BoolValue,
                   kLeafAttr,
                   [](const CAlarm&, bool active, CResourceValue& v) { return v.Set(active); },
                   [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                       const Coverage cov(a);
                       const unsigned iso = a.GetIsoIndicatorId();
                       a.SetActive(v.GetBool());
                       out.Func("isotherm", iso, "active");
                       out.Func("mbox", cov.box, "active");
                       out.Records();
                   },
                   false,
                   false};

const Spec kLabel{
    "label",
    [] { return CResourceValue(L"", CMarkerBase::kMaxLabel, CResourceValue::HINT_NONE); },
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) { return v.Set(a.GetLabel()); },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) { out.Take(a.SetLabel(v.GetUnicode())); },
    false,
    false};

const Spec kType{"type",
                 [] { return CResourceValue("BELOW", kConditions, CResourceValue::HINT_NONE, false); },
                 kLeafAttr,
                 [](const CAlarm& a, bool, CResourceValue& v) {
                     return a.GetAlarmCondition() <= AM_COND_MATCH ? v.Set(kConditions[a.GetAlarmCondition()])
                                                                   : VEXO::RES_OK;
                 },
                 [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                     // The node's list matches ignoring case, and so does the alarm.
                     out.result = VEXO::ERR_OUT_OF_RANGE;
                     for (unsigned c = 0; kConditions[c] != nullptr; ++c) {
                         if (strcasecmp(kConditions[c], v.GetAscii()) == 0) {
                             out.Take(a.SetAlarmCondition(static_cast<AM_ALARM_CONDITION>(c)));
                         }
                     }
                     out.mark = !out.Refused();
                     if (!out.Refused()) {
                         out.Records();
                     }
                 },
                 false,
                 false};

const Spec kIsoIndicatorId{
    "isoIndicatorId",
    IntValue,
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) { return v.Set(a.GetIsoIndicatorId()); },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) {
        unsigned id = 0;
        if (!Unsigned(v, id)) {
            out.result = VEXO::ERR_OUT_OF_RANGE;
            out.mark = false;
            return;
        }
        const unsigned old = a.GetIsoIndicatorId();
        out.result = a.SetIsoIndicatorId(id);
        if (out.result == VEXO::RES_OK) {
            out.Func("isotherm", old, "active");
            out.Func("isotherm", id, "active");
            out.Records();
        }
    },
    false,
    false};

const Spec kIsoIndicationActive{
    "isoIndicationActive",
    BoolValue,
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) {
        return v.Set((a.GetFlags() & CAlarm::kIsoIndication) != 0);
    },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) { SetFlagBit(a, v, CAlarm::kIsoIndication, out); },
    false,
    false};

const Spec kIsoCoverageActive{"isoCoverageActive",
                              BoolValue,
                              kLeafAttr,
                              [](const CAlarm& a, bool, CResourceValue& v) {
                                  return v.Set((a.GetFlags() & CAlarm::kIsoCoverage) != 0);
                              },
                              [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                                  SetFlagBit(a, v, CAlarm::kIsoCoverage, out);
                                  const Coverage cov(a);
                                  if (out.result == VEXO::RES_OK) {
                                      out.Func("mbox", cov.box, "active");
                                  }
                              },
                              false,
                              false};

const Spec kAudioBeep{"audioBeep",
                      BoolValue,
                      kLeafAttr,
                      [](const CAlarm& a, bool, CResourceValue& v) {
                          const Beep beep(a);
                          return v.Set(beep.audio);
                      },
                      [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                          const Beep beep(a);
                          out.Take(a.SetBeep(v.GetBool(), beep.visual));
                      },
                      false,
                      false};

const Spec kVisualBeep{"visualBeep",
                       BoolValue,
                       kLeafAttr,
                       [](const CAlarm& a, bool, CResourceValue& v) {
                           const Beep beep(a);
                           return v.Set(beep.visual);
                       },
                       [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                           const Beep beep(a);
                           out.Take(a.SetBeep(beep.audio, v.GetBool()));
                       },
                       false,
                       false};

const Spec kDuration{"duration",
                     IntValue,
                     kLeafAttr,
                     [](const CAlarm& a, bool, CResourceValue& v) { return v.Set(a.GetDuration()); },
                     [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                         unsigned duration = 0;
                         out.Take(Unsigned(v, duration) ? a.SetDuration(duration) : VEXO::ERR_OUT_OF_RANGE);
                         out.mark = !out.Refused();
                     },
                     false,
                     false};

const Spec kHysteresis{
    "hysteresis",
    DoubleValue,
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) { return v.Set(static_cast<double>(a.GetHysteresis())); },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) {
        out.Take(a.SetHysteresis(static_cast<float>(v.GetDouble())));
        out.mark = !out.Refused();
    },
    false,
    false};

const Spec kIsoCoverageMBoxId{
    "isoCoverageMBoxId",
    IntValue,
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) {
        const Coverage cov(a);
        return v.Set(cov.box);
    },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) {
        const Coverage cov(a);
        unsigned wanted = 0;
        out.Take(Unsigned(v, wanted) ? a.SetIsoCoverage(wanted, cov.threshold) : VEXO::ERR_OUT_OF_RANGE);
        out.mark = !out.Refused();
        if (!out.Refused()) {
            out.Records();
            out.Func("mbox", wanted, "isoCoverage");
        }
    },
    false,
    false};

const Spec kIsoCoverageThreshold{"isoCoverageThreshold",
                                 DoubleValue,
                                 kLeafAttr,
                                 [](const CAlarm& a, bool, CResourceValue& v) {
                                     const Coverage cov(a);
                                     return v.Set(static_cast<double>(cov.threshold));
                                 },
                                 [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                                     const Coverage cov(a);
                                     out.Take(a.SetIsoCoverage(cov.box, static_cast<float>(v.GetDouble())));
                                     out.mark = !out.Refused();
                                     if (!out.Refused()) {
                                         out.Func("mbox", cov.box, "isoCoverage");
                                     }
                                 },
                                 false,
                                 false};

const Spec kTrig{"trig",
                 BoolValue,
                 kTrigAttr,
                 [](const CAlarm& a, bool, CResourceValue& v) { return v.Set(a.GetTrigStatus()); },
                 [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                     out.Take(a.Trig(v.GetBool()));
                     out.mark = false;
                 },
                 false,
                 false};

const Spec kMeasFuncType{
    "measFuncType",
    [] { return CResourceValue("spot", CAMeasFunc::FuncTypeNames(), CResourceValue::HINT_NONE, false); },
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) {
        return GetKind<CAMeasFunc>(a, [&](const CAMeasFunc& m) {
            const Watched w(m);
            const char* name = CAMeasFunc::FuncTypeName(w.type);
            return v.Set(name != nullptr ? name : "none");
        });
    },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) {
        SetKind<CAMeasFunc>(a, out, [&](CAMeasFunc& m) {
            const Watched w(m);
            AfterMeasFunc(m, m.SetMeasFunc(CAMeasFunc::FuncTypeOf(v.GetAscii()), w.id, w.result), out);
        });
    },
    true,
    false};

const Spec kMeasFuncId{"measFuncId",
                       [] { return CResourceValue(1); },
                       kLeafAttr,
                       [](const CAlarm& a, bool, CResourceValue& v) {
                           return GetKind<CAMeasFunc>(a, [&](const CAMeasFunc& m) {
                               const Watched w(m);
                               return v.Set(w.id);
                           });
                       },
                       [](CAlarm& a, const CResourceValue& v, Outcome& out) {
                           SetKind<CAMeasFunc>(a, out, [&](CAMeasFunc& m) {
                               const Watched w(m);
                               unsigned wanted = 0;
                               AfterMeasFunc(m,
                                             Unsigned(v, wanted) ? m.SetMeasFunc(w.type, wanted, w.result)
                                                                 : VEXO::ERR_OUT_OF_RANGE,
                                             out);
                           });
                       },
                       false,
                       false};

const Spec kMeasFuncResType{
    "measFuncResType",
    [] { return CResourceValue("valueT", CAMeasFunc::ResultNames(), CResourceValue::HINT_NONE, false); },
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) {
        return GetKind<CAMeasFunc>(a, [&](const CAMeasFunc& m) {
            const Watched w(m);
            const char* name = CAMeasFunc::ResultName(w.result);
            return v.Set(name != nullptr ? name : "(unsupported)");
        });
    },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) {
        SetKind<CAMeasFunc>(a, out, [&](CAMeasFunc& m) {
            const Watched w(m);
            const MFRidEnum wanted = CAMeasFunc::ResultOf(v.GetAscii());
            AfterMeasFunc(m, wanted == MFR_NONE ? VEXO::ERR_BAD_DATA : m.SetMeasFunc(w.type, w.id, wanted),
                          out);
        });
    },
    true,
    false};

const Spec kMeasFuncThresholdTemp{
    "measFuncThresholdTemp",
    [] { return CResourceValue(293.15); },
    kLeafAttr,
    [](const CAlarm& a, bool, CResourceValue& v) {
        return GetKind<CAMeasFunc>(
            a, [&](const CAMeasFunc& m) { return v.Set(static_cast<double>(m.GetThresholdTemp())); });
    },
    [](CAlarm& a, const CResourceValue& v, Outcome& out) {
        SetKind<CAMeasFunc>(a, out, [&](CAMeasFunc& m) {
            AfterMeasFunc(m, m.SetThresholdTemp(static_cast<float>(v.GetDouble())), out);
        });
    },
    true,
    false};

// The isotherm's level before and after the alarm is applied again: only a move is worth a refresh.
void MeasFuncUpdated(CAlarm& a, CMeasureData* data, Outcome& out) {
    bool active = false;
    const bool shows = (a.GetFlags() & CAlarm::kIsoIndication) != 0;
    CMIsotherm* iso = shows && data != nullptr ? data->GetMIsotherm(a.GetIsoIndicatorId(), active) : nullptr;
    double before = 0;
    if (iso != nullptr) {
        iso->GetResult(MFR_VALUE, before, true);
    }
    a.SetFlags(a.GetFlags());
    double after = 0;
    if (iso != nullptr) {
        iso->GetResult(MFR_VALUE, after, true);
    }
    if (shows && (iso == nullptr || before != after)) {
        out.Records();
    }
}

const Spec kMeasFuncUpdated{"measFuncUpdated", BoolValue, kUpdatedAttr, nullptr,
                            nullptr,           false,     false,        MeasFuncUpdated};

const Spec kAtmTemp{"atmTemp",
                    [] { return CResourceValue(293.15); },
                    kLeafAttr | kNoTreeNotify,
                    GetParam<CAHumidity, 0>,
                    SetParam<CAHumidity, 0>,
                    true,
                    true};
const Spec kRelAirHumidity{"relAirHumidity",
                           [] { return CResourceValue(0.5, 0.0, 1.0); },
                           kLeafAttr | kNoTreeNotify,
                           GetParam<CAHumidity, 1>,
                           SetParam<CAHumidity, 1>,
                           true,
                           true};
const Spec kRelAirHumidityLevel{"relAirHumidityLevel",
                                [] { return CResourceValue(0.7, 0.0, 1.0); },
                                kLeafAttr | kNoTreeNotify,
                                GetParam<CAHumidity, 2>,
                                SetParam<CAHumidity, 2>,
                                true,
                                true};
const Spec kDewpoint{"dewpoint",
                     DoubleValue,
                     kLeafAttr,
                     [](const CAlarm& a, bool, CResourceValue& v) {
                         return GetKind<CAHumidity>(
                             a, [&](const CAHumidity& h) { return PutTemp(h.GetDewpoint(), v); });
                     },
                     nullptr,
                     false,
                     false};
const Spec kThresholdTemp{"thresholdTemp",
                          DoubleValue,
                          kLeafAttr,
                          [](const CAlarm& a, bool, CResourceValue& v) {
                              return GetKind<CAHumidity>(
                                  a, [&](const CAHumidity& h) { return PutTemp(h.GetThreshold(), v); });
                          },
                          nullptr,
                          false,
                          false};
const Spec kIndoorAirTemp{"indoorAirTemp",
                          DoubleValue,
                          kLeafAttr | kNoTreeNotify,
                          GetParam<CAInsulation, 0>,
                          SetParam<CAInsulation, 0>,
                          true,
                          true};
const Spec kOutdoorAirTemp{"outdoorAirTemp",
                           DoubleValue,
                           kLeafAttr | kNoTreeNotify,
                           GetParam<CAInsulation, 1>,
                           SetParam<CAInsulation, 1>,
                           true,
                           true};
const Spec kInsulationFactor{"insulationFactor",
                             DoubleValue,
                             kLeafAttr | kNoTreeNotify,
                             GetParam<CAInsulation, 2>,
                             SetParam<CAInsulation, 2>,
                             true,
                             true};
const Spec kInsulationTemp{"insulationTemp",
                           DoubleValue,
                           kLeafAttr,
                           [](const CAlarm& a, bool, CResourceValue& v) {
                               return GetKind<CAInsulation>(a, [&](const CAInsulation& i) {
                                   return PutTemp(i.GetInsulationTemp(), v);
                               });
                           },
                           nullptr,
                           false,
                           false};

// The leaves of each kind, in the order they are added.
const Spec* const kMeasFuncLeaves[] = {&kActive,
                                       &kLabel,
                                       &kType,
                                       &kIsoIndicatorId,
                                       &kIsoIndicationActive,
                                       &kAudioBeep,
                                       &kVisualBeep,
                                       &kDuration,
                                       &kHysteresis,
                                       &kMeasFuncType,
                                       &kMeasFuncId,
                                       &kMeasFuncResType,
                                       &kMeasFuncThresholdTemp,
                                       &kMeasFuncUpdated,
                                       &kTrig,
                                       nullptr};
const Spec* const kHumidityLeaves[] = {&kActive,
                                       &kLabel,
                                       &kType,
                                       &kIsoIndicatorId,
                                       &kIsoIndicationActive,
                                       &kIsoCoverageActive,
                                       &kAudioBeep,
                                       &kVisualBeep,
                                       &kDuration,
                                       &kHysteresis,
                                       &kIsoCoverageMBoxId,
                                       &kIsoCoverageThreshold,
                                       &kAtmTemp,
                                       &kRelAirHumidity,
                                       &kRelAirHumidityLevel,
                                       &kTrig,
                                       &kDewpoint,
                                       &kThresholdTemp,
                                       nullptr};
const Spec* const kInsulationLeaves[] = {&kActive,
                                         &kLabel,
                                         &kIsoIndicatorId,
                                         &kIsoIndicationActive,
                                         &kIsoCoverageActive,
                                         &kAudioBeep,
                                         &kVisualBeep,
                                         &kDuration,
                                         &kHysteresis,
                                         &kIsoCoverageMBoxId,
                                         &kIsoCoverageThreshold,
                                         &kIndoorAirTemp,
                                         &kOutdoorAirTemp,
                                         &kInsulationFactor,
                                         &kTrig,
                                         &kInsulationTemp,
                                         nullptr};

CAlarm* FindAlarm(CSystemImageContainer* container, SYSIMG_TYPE_T imageType, ALARM_TYPE_T type, unsigned id,
                  bool& active) {
    CAlarmData* data = container != nullptr ? GetAlarmData(container->GetSystemImage(imageType)) : nullptr;
    return data != nullptr ? data->GetAlarm(type, id, active) : nullptr;
}

}  // namespace

CResAlarmLeaf::CResAlarmLeaf(const Spec& spec, ALARM_TYPE_T type, unsigned id,
                             CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(spec.name, spec.initial(), spec.attributes),
      mSpec(spec),
      mType(type),
      mId(id),
      mContainer(container),
      mImageType(imageType) {}

RESULT CResAlarmLeaf::GetImpl(CResourceValue& value) const {
    if (mSpec.get == nullptr) {
        return CResSysimgBase::GetImpl(value);
    }
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    bool active = false;
    const CAlarm* alarm = FindAlarm(mContainer, mImageType, mType, mId, active);
    if (alarm == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    CResourceValue out = value;
    const RESULT result = mSpec.get(*alarm, active, out);
    if (result == VEXO::RES_OK) {
        value = out;
    }
    return result;
}

RESULT CResAlarmLeaf::SetImpl(CResourceValue& value, bool& changed) {
    if (mSpec.set == nullptr && mSpec.setInImage == nullptr) {
        // A derived value follows its inputs only.
        return VEXO::ERR_UNSUPPORTED;
    }
    if (mSpec.storeFirst) {
        CResourceValue own = value;
        if (const RESULT stored = CResSysimgBase::SetImpl(own, changed); stored != VEXO::RES_OK) {
            return stored;
        }
    }
    CSystemImage* image = mContainer != nullptr ? mContainer->GetSystemImage(mImageType) : nullptr;
    const std::string alarmPath = std::string("alarms.") + kKindNames[mType] + "." + std::to_string(mId);
    if (mSpec.diffRefresh && image != nullptr) {
        // The leaves' values before the change; the walk reads them under the read lock itself.
        image->PrepareDiffRefresh(VEXO::CResourcePath(alarmPath.c_str()));
    }
    SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kWrite, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    bool active = false;
    CAlarm* alarm = FindAlarm(mContainer, mImageType, mType, mId, active);
    if (alarm == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    Outcome out;
    if (mSpec.setInImage != nullptr) {
        mSpec.setInImage(*alarm, image != nullptr ? image->GetMeasureData() : nullptr, out);
    } else {
        mSpec.set(*alarm, value, out);
    }
    if (out.mark) {
        if (CAlarmData* data = GetAlarmData(image); data != nullptr) {
            data->Updated(this);
        }
    }
    lock.Release();
    if (image != nullptr && !out.Refused()) {
        if (mSpec.diffRefresh) {
            image->RefreshSubscribers(VEXO::CResourcePath(alarmPath.c_str()), 0, 0);
        }
        for (const std::string& path : out.refresh) {
            if (path.empty()) {
                image->RefreshSubscribers(SYSIMG_MEASURE_DATA, 1, 1, 0);
            } else {
                image->RefreshSubscribers(VEXO::CResourcePath(path.c_str()), 1, 0);
            }
        }
    }
    return out.result;
}

void AddAlarmLeaves(VEXO::CServerResource* node, ALARM_TYPE_T type, unsigned id,
                    CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    const Spec* const* leaves = type == ALARM_MEASFUNC   ? kMeasFuncLeaves
                                : type == ALARM_HUMIDITY ? kHumidityLeaves
                                                         : kInsulationLeaves;
    for (; *leaves != nullptr; ++leaves) {
        VEXO::AddChild(node, new CResAlarmLeaf(**leaves, type, id, container, imageType));
    }
}
