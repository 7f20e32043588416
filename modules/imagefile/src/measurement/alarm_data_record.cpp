// The alarm record: written from the active alarms, read into the alarms Init made. The reader checks the
// whole record (every offset and length against the bytes left, every value against what an alarm takes)
// before it changes any alarm, so a record that does not hold together changes nothing.

#include <imagefile/measurement/alarm_data.h>

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/records/alarm_data.h>
#include <vexo/platform/syslog.h>

#include "../system_image/record_bytes.h"
#include "../system_image/record_walk.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr char kInsertSignature[] =
    "virtual ULONG CAlarmData::InsertDataBlock(VEXO::CResourceValue&, CSystemImagePart::LOCK_NOTIFY_T)";
constexpr std::size_t kHeaderSize = sizeof(ALARMS_HDR_T);
constexpr std::size_t kItemHeaderSize = sizeof(ALARM_HDR_T);
constexpr std::uint16_t kEndianTest = 1;
constexpr unsigned kMaxLabelChar = 0x10FFFF;

// The label's bytes: its characters as 32-bit units, a zero and padding to a multiple of 8.
unsigned LabelSize(const CMarkerBase& alarm) {
    return static_cast<unsigned>((4 * std::wcslen(alarm.GetLabel()) + 8) & ~std::size_t{7});
}

bool Written(const CMarkerBase& marker) {
    return marker.IsActive() && marker.FuncType() >= ALARM_MEASFUNC && marker.FuncType() <= ALARM_INSULATION;
}

unsigned ItemSize(const CMarkerBase& alarm) {
    return static_cast<unsigned>(kItemHeaderSize + CAlarmData::GetAlarmDataSize(0, alarm.FuncType()) +
                                 LabelSize(alarm) + records::kAlarmPropsSize);
}

// An item as read, in host order, before any alarm is touched.
struct ReadItem {
    unsigned type = 0;
    unsigned id = 0;
    AM_ALARM_CONDITION condition = AM_COND_BELOW;
    unsigned isoIndicatorId = 0;
    std::uint16_t flags = 0;
    float params[4] = {};  // threshold, or the three inputs
    unsigned funcType = 0;
    unsigned funcId = 0;
    unsigned resultId = 0;
    unsigned boxId = 0;
    float coverageThreshold = 0;
    std::wstring label;
    bool hasBeep = false;
    bool audio = false;
    bool visual = true;
    bool hasTransient = false;
    unsigned duration = 0;
    float hysteresis = 1.0f;
};

// Reads the kind record of item at offset (size bytes, the rest zero); false for values no alarm takes.
bool ReadKind(const sysimg::RecordReader& in, std::size_t at, std::size_t size, ReadItem& item) {
    const auto u16 = [&](std::size_t offset) { return in.Get<std::uint16_t>(at + offset, at, size); };
    const auto real = [&](std::size_t offset) { return in.GetFloat(at + offset, at, size); };
    float derived = 0;
    float threshold = 0;
    switch (item.type) {
        case ALARM_MEASFUNC:
            item.condition =
                static_cast<AM_ALARM_CONDITION>(u16(offsetof(AM_MEASFUNC_DEF_DATA_T, alarmCond)));
            item.isoIndicatorId = u16(offsetof(AM_MEASFUNC_DEF_DATA_T, isoIndicatorId));
            item.funcType = u16(offsetof(AM_MEASFUNC_DEF_DATA_T, measFuncType));
            item.funcId = u16(offsetof(AM_MEASFUNC_DEF_DATA_T, measFuncId));
            item.resultId = u16(offsetof(AM_MEASFUNC_DEF_DATA_T, measFuncResType));
            item.flags = u16(offsetof(AM_MEASFUNC_DEF_DATA_T, flags));
            item.params[0] = real(offsetof(AM_MEASFUNC_DEF_DATA_T, thresholdTemp));
            return std::isfinite(item.params[0]) &&
                   (item.funcType == MFUNC_NONE ||
                    CAMeasFunc::FuncTypeName(static_cast<MFUNC_TYPE_T>(item.funcType)) != nullptr) &&
                   (item.resultId == MFR_NONE ||
                    CAMeasFunc::ResultName(static_cast<MFRidEnum>(item.resultId)) != nullptr);
        case ALARM_HUMIDITY:
            item.condition =
                static_cast<AM_ALARM_CONDITION>(u16(offsetof(AM_HUMIDITY_DEF_DATA_T, alarmCond)));
            item.isoIndicatorId = u16(offsetof(AM_HUMIDITY_DEF_DATA_T, isoIndicatorId));
            item.params[0] = real(offsetof(AM_HUMIDITY_DEF_DATA_T, atmTemp));
            item.params[1] = real(offsetof(AM_HUMIDITY_DEF_DATA_T, relAirHumidity));
            item.params[2] = real(offsetof(AM_HUMIDITY_DEF_DATA_T, relAirHumAlarmLevel));
            item.flags = u16(offsetof(AM_HUMIDITY_DEF_DATA_T, flags));
            item.boxId = u16(offsetof(AM_HUMIDITY_DEF_DATA_T, measFuncBoxId));
            item.coverageThreshold = real(offsetof(AM_HUMIDITY_DEF_DATA_T, isoCoverageThreshold));
            return CAHumidity::Derive(item.params[0], item.params[1], item.params[2], derived, threshold) &&
                   std::isfinite(item.coverageThreshold);
        default:
            item.params[0] = real(offsetof(AM_INSULATION_DEF_DATA_T, indoorAirTemp));
            item.params[1] = real(offsetof(AM_INSULATION_DEF_DATA_T, outdoorAirTemp));
            item.params[2] = real(offsetof(AM_INSULATION_DEF_DATA_T, insulationFactor));
            item.isoIndicatorId = u16(offsetof(AM_INSULATION_DEF_DATA_T, isoIndicatorId));
            item.flags = u16(offsetof(AM_INSULATION_DEF_DATA_T, flags));
            item.boxId = u16(offsetof(AM_INSULATION_DEF_DATA_T, measFuncBoxId));
            item.coverageThreshold = real(offsetof(AM_INSULATION_DEF_DATA_T, isoCoverageThreshold));
            return CAInsulation::Derive(item.params[0], item.params[1], item.params[2], derived) &&
                   std::isfinite(item.coverageThreshold);
    }
}

// The label of labelSize bytes at offset: up to the first zero, at most kMaxLabel characters.
bool ReadLabel(const sysimg::RecordReader& in, std::size_t at, std::size_t size, std::wstring& label) {
    for (std::size_t i = 0; i + 4 <= size && label.size() < CMarkerBase::kMaxLabel; i += 4) {
        const std::uint32_t c = in.Get<std::uint32_t>(at + i);
        if (c == 0) {
            break;
        }
        if (c > kMaxLabelChar) {
            return false;
        }
        label.push_back(static_cast<wchar_t>(c));
    }
    return true;
}

// The property list from offset; false when a property lies past the record or does not move on.
bool ReadProps(const sysimg::RecordReader& in, std::size_t at, ReadItem& item) {
    constexpr std::size_t kPropHeader = sizeof(AM_PROPERTY_T);
    for (;;) {
        if (!in.Fits(at, kPropHeader)) {
            return false;
        }
        const std::uint16_t type = in.Get<std::uint16_t>(at);
        const std::uint16_t next = in.Get<std::uint16_t>(at + 2);
        const std::size_t value = at + kPropHeader;
        if (type == records::kAlarmPropBeep) {
            if (!in.Fits(value, sizeof(AM_PROPERTY_BEEP_T))) {
                return false;
            }
            // Single bytes: the same in either order.
            item.hasBeep = true;
            item.audio = *in.At(value) != 0;
            item.visual = *in.At(value + 1) != 0;
        } else if (type == records::kAlarmPropTransient) {
            if (!in.Fits(value, sizeof(AM_PROPERTY_TRANSIENT_T))) {
                return false;
            }
            item.hasTransient = true;
            item.duration = in.Get<std::uint32_t>(value);
            item.hysteresis = in.GetFloat(value + 4);
            if (!std::isfinite(item.hysteresis) || item.hysteresis < 0.0f) {
                return false;
            }
        }
        if (next == 0) {
            return true;
        }
        if (next < kPropHeader) {
            return false;
        }
        at += next;
    }
}

}  // namespace

RESULT CAlarmData::GetDataBlockInfo(unsigned& version, unsigned& size, bool& present) const {
    size = 0;
    if (mAlarms == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    for (const CMarkerBase* marker = mAlarms->GetMarkerList(); marker != nullptr;
         marker = marker->GetNext()) {
        if (Written(*marker)) {
            size += ItemSize(*marker);
        }
    }
    if (size != 0) {
        size += kHeaderSize;
        version = records::kAlarmRevision;
        present = true;
    }
    return VEXO::RES_OK;
}

RESULT CAlarmData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/, EXTRACT_STATE_T /*state*/) {
    unsigned version = 0;
    unsigned size = 0;
    bool present = false;
    if (GetDataBlockInfo(version, size, present) != VEXO::RES_OK || size == 0) {
        return VEXO::ERR_NOT_FOUND;
    }
    sysimg::RecordWriter out(size);
    out.Put<std::uint16_t>(offsetof(ALARMS_HDR_T, endianTest), kEndianTest);
    out.Put<std::uint16_t>(offsetof(ALARMS_HDR_T, firstFuncOffset), static_cast<std::uint16_t>(kHeaderSize));
    out.Put<std::uint16_t>(offsetof(ALARMS_HDR_T, funcDefHdrSize),
                           static_cast<std::uint16_t>(kItemHeaderSize));
    std::size_t pos = kHeaderSize;
    std::size_t last = 0;
    for (const CMarkerBase* marker = mAlarms->GetMarkerList(); marker != nullptr;
         marker = marker->GetNext()) {
        if (!Written(*marker)) {
            continue;
        }
        const auto& alarm = static_cast<const CAlarm&>(*marker);
        const unsigned kindSize = GetAlarmDataSize(0, alarm.FuncType());
        const unsigned labelSize = LabelSize(alarm);
        const auto u16 = [&](std::size_t offset, unsigned v) {
            out.Put<std::uint16_t>(pos + offset, static_cast<std::uint16_t>(v));
        };
        u16(offsetof(ALARM_HDR_T, nextFuncOffset), ItemSize(alarm));
        u16(offsetof(ALARM_HDR_T, typeDepFormatRev), records::kAlarmRevision);
        u16(offsetof(ALARM_HDR_T, typeDepDataSize), kindSize);
        u16(offsetof(ALARM_HDR_T, labelSize), labelSize);
        u16(offsetof(ALARM_HDR_T, propOffset), kItemHeaderSize + kindSize + labelSize);
        u16(offsetof(ALARM_HDR_T, alarmType), alarm.FuncType());
        u16(offsetof(ALARM_HDR_T, alarmId), alarm.Id());
        const std::size_t kind = pos + kItemHeaderSize;
        unsigned boxId = 0;
        float coverage = 0;
        alarm.GetIsoCoverage(boxId, coverage);
        if (const auto* m = dynamic_cast<const CAMeasFunc*>(&alarm); m != nullptr) {
            MFUNC_TYPE_T type = MFUNC_NONE;
            unsigned id = 0;
            MFRidEnum result = MFR_NONE;
            m->GetMeasFunc(type, id, result);
            const std::size_t at = kind - pos;
            u16(at + offsetof(AM_MEASFUNC_DEF_DATA_T, alarmCond), alarm.GetAlarmCondition());
            u16(at + offsetof(AM_MEASFUNC_DEF_DATA_T, isoIndicatorId), alarm.GetIsoIndicatorId());
            u16(at + offsetof(AM_MEASFUNC_DEF_DATA_T, measFuncType), type);
            u16(at + offsetof(AM_MEASFUNC_DEF_DATA_T, measFuncId), id);
            u16(at + offsetof(AM_MEASFUNC_DEF_DATA_T, measFuncResType), result);
            u16(at + offsetof(AM_MEASFUNC_DEF_DATA_T, flags), alarm.GetFlags());
            out.Put<float>(kind + offsetof(AM_MEASFUNC_DEF_DATA_T, thresholdTemp), m->GetThresholdTemp());
        } else if (const auto* h = dynamic_cast<const CAHumidity*>(&alarm); h != nullptr) {
            float params[3] = {};
            h->GetAirParams(params[0], params[1], params[2]);
            const std::size_t at = kind - pos;
            u16(at + offsetof(AM_HUMIDITY_DEF_DATA_T, alarmCond), alarm.GetAlarmCondition());
            u16(at + offsetof(AM_HUMIDITY_DEF_DATA_T, isoIndicatorId), alarm.GetIsoIndicatorId());
            out.Put<float>(kind + offsetof(AM_HUMIDITY_DEF_DATA_T, atmTemp), params[0]);
            out.Put<float>(kind + offsetof(AM_HUMIDITY_DEF_DATA_T, relAirHumidity), params[1]);
            out.Put<float>(kind + offsetof(AM_HUMIDITY_DEF_DATA_T, relAirHumAlarmLevel), params[2]);
            u16(at + offsetof(AM_HUMIDITY_DEF_DATA_T, flags), alarm.GetFlags());
            u16(at + offsetof(AM_HUMIDITY_DEF_DATA_T, measFuncBoxId), boxId);
            out.Put<float>(kind + offsetof(AM_HUMIDITY_DEF_DATA_T, isoCoverageThreshold), coverage);
        } else if (const auto* i = dynamic_cast<const CAInsulation*>(&alarm); i != nullptr) {
            float params[3] = {};
            i->GetInsulationParams(params[0], params[1], params[2]);
            const std::size_t at = kind - pos;
            out.Put<float>(kind + offsetof(AM_INSULATION_DEF_DATA_T, indoorAirTemp), params[0]);
            out.Put<float>(kind + offsetof(AM_INSULATION_DEF_DATA_T, outdoorAirTemp), params[1]);
            out.Put<float>(kind + offsetof(AM_INSULATION_DEF_DATA_T, insulationFactor), params[2]);
            u16(at + offsetof(AM_INSULATION_DEF_DATA_T, isoIndicatorId), alarm.GetIsoIndicatorId());
            u16(at + offsetof(AM_INSULATION_DEF_DATA_T, flags), alarm.GetFlags());
            u16(at + offsetof(AM_INSULATION_DEF_DATA_T, measFuncBoxId), boxId);
            out.Put<float>(kind + offsetof(AM_INSULATION_DEF_DATA_T, isoCoverageThreshold), coverage);
        }
        const std::size_t label = kind + kindSize;
        const wchar_t* text = alarm.GetLabel();
        for (std::size_t c = 0; text[c] != L'\0'; ++c) {
            out.Put<std::uint32_t>(label + 4 * c, static_cast<std::uint32_t>(text[c]));
        }
        const std::size_t props = label + labelSize;
        bool audio = false;
        bool visual = false;
        alarm.GetBeep(audio, visual);
        out.Put<std::uint16_t>(props, records::kAlarmPropBeep);
        out.Put<std::uint16_t>(props + 2, sizeof(AM_PROPERTY_T) + sizeof(AM_PROPERTY_BEEP_T));
        out.Put<std::uint8_t>(props + 4, audio ? 1 : 0);
        out.Put<std::uint8_t>(props + 5, visual ? 1 : 0);
        out.Put<std::uint16_t>(props + 6, records::kAlarmPropTransient);
        out.Put<std::uint32_t>(props + 10, alarm.GetDuration());
        out.Put<float>(props + 14, alarm.GetHysteresis());
        last = pos;
        pos += ItemSize(alarm);
    }
    out.Put<std::uint16_t>(last + offsetof(ALARM_HDR_T, nextFuncOffset), 0);
    return value.Set(out.Data(), static_cast<unsigned>(out.Size()), CResourceValue::COPY_OWN,
                     records::kAlarmRevision);
}

RESULT CAlarmData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    sysimg::RecordBytes block;
    if (const RESULT taken = block.Take(value); taken != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): 0x%x", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify, taken);
        return taken;
    }
    const auto refuse = [&]() {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    };
    if (block.data == nullptr || (block.revision >> 8) != 1 || block.size < kHeaderSize ||
        mAlarms == nullptr) {
        return refuse();
    }
    std::uint16_t mark = 0;
    std::memcpy(&mark, block.data, sizeof mark);
    if (mark != kEndianTest && mark != 0x0100) {
        return refuse();
    }
    const sysimg::RecordReader in(reinterpret_cast<const char*>(block.data), block.size, mark == 0x0100);
    const std::size_t first = in.Get<std::uint16_t>(offsetof(ALARMS_HDR_T, firstFuncOffset));
    if (first < kHeaderSize ||
        in.Get<std::uint16_t>(offsetof(ALARMS_HDR_T, funcDefHdrSize)) != kItemHeaderSize) {
        return refuse();
    }

    // Check and gather every item first.
    std::vector<ReadItem> items;
    unsigned counts[kAlarmTypeCount] = {};
    for (std::size_t at = first; at < in.Size();) {
        if (!in.Fits(at, kItemHeaderSize)) {
            return refuse();
        }
        const auto hdr = [&](std::size_t offset) { return in.Get<std::uint16_t>(at + offset); };
        const std::size_t next = hdr(offsetof(ALARM_HDR_T, nextFuncOffset));
        const unsigned type = hdr(offsetof(ALARM_HDR_T, alarmType));
        const unsigned revision = hdr(offsetof(ALARM_HDR_T, typeDepFormatRev));
        const std::size_t kindSize = hdr(offsetof(ALARM_HDR_T, typeDepDataSize));
        const std::size_t labelSize = hdr(offsetof(ALARM_HDR_T, labelSize));
        const std::size_t propOffset = hdr(offsetof(ALARM_HDR_T, propOffset));
        if ((next != 0 && next < kItemHeaderSize) || !in.Fits(at + kItemHeaderSize, kindSize + labelSize) ||
            (propOffset != 0 && propOffset < kItemHeaderSize)) {
            return refuse();
        }
        const bool known = type >= ALARM_MEASFUNC && type <= ALARM_INSULATION;
        if (known && counts[type] < GetAlarmCount(type) && (revision >> 8) == 1) {
            ReadItem item;
            item.type = type;
            item.id = ++counts[type];
            const std::size_t kind = at + kItemHeaderSize;
            if (!ReadKind(in, kind, std::min<std::size_t>(kindSize, GetAlarmDataSize(0, type)), item) ||
                item.condition > AM_COND_MATCH || !ReadLabel(in, kind + kindSize, labelSize, item.label) ||
                (propOffset != 0 && !ReadProps(in, at + propOffset, item))) {
                return refuse();
            }
            items.push_back(std::move(item));
        } else if (mTraceConversions) {
            VEXO::SysLogExt::PrintF(4, "Skipping -- alarm item of type %u (revision 0x%x)", type, revision);
        }
        if (next == 0) {
            break;
        }
        at += next;
    }

    // The read alarms open the nodes of the alarms they update (their leaves exist already).
    CMarkerBaseList read;
    CSystemImageContainer* container = GetContainer();
    const SYSIMG_TYPE_T imageType = GetImageType();
    for (const ReadItem& item : items) {
        std::unique_ptr<CAlarm> alarm;
        VEXO::CServerResource* kindNode = mKindNodes[item.type];
        if (item.type == ALARM_MEASFUNC) {
            alarm = std::make_unique<CAMeasFunc>(kindNode, container, imageType, item.id, item.condition,
                                                 item.isoIndicatorId, item.flags,
                                                 static_cast<MFUNC_TYPE_T>(item.funcType), item.funcId,
                                                 static_cast<MFRidEnum>(item.resultId), item.params[0]);
        } else if (item.type == ALARM_HUMIDITY) {
            alarm = std::make_unique<CAHumidity>(
                kindNode, container, imageType, item.id, item.condition, item.isoIndicatorId, item.flags,
                item.params[0], item.params[1], item.params[2], item.boxId, item.coverageThreshold);
        } else {
            alarm = std::make_unique<CAInsulation>(
                kindNode, container, imageType, item.id, item.isoIndicatorId, item.flags, item.params[0],
                item.params[1], item.params[2], item.boxId, item.coverageThreshold);
        }
        alarm->SetLabel(item.label.c_str());
        if (item.hasBeep) {
            alarm->SetBeep(item.audio, item.visual);
        }
        if (item.hasTransient) {
            alarm->SetDuration(item.duration);
            alarm->SetHysteresis(item.hysteresis);
        }
        alarm->SetActive(true);
        read.InsertMarker(std::move(alarm));
    }
    for (CMarkerBase* marker = mAlarms->GetMarkerList(); marker != nullptr; marker = marker->GetNext()) {
        bool active = false;
        if (const CMarkerBase* source = read.GetMarker(marker->FuncType(), marker->Id(), active);
            source != nullptr) {
            marker->CopyContent(source);
        } else {
            marker->SetActive(false);
        }
    }
    if (mTraceConversions) {
        PrintData(0, nullptr);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CAlarmData::PrintData(unsigned indent, Printer printer) {
    CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
    if (const RESULT result = ExtractDataBlock(value, 0, 0); result != VEXO::RES_OK) {
        return result;
    }
    sysimg::RecordBytes block;
    if (block.Take(value) != VEXO::RES_OK || block.data == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    std::vector<char> bytes(block.data, block.data + block.size);
    const auto print = [&](const char* name, std::size_t at, const SI_STRUCT_METADATA_T* table) {
        (printer != nullptr ? printer : mDoPrint)(indent, "%s {", name);
        CSystemImagePart::PrintData(indent + 1, bytes.data() + at, table, printer);
        (printer != nullptr ? printer : mDoPrint)(indent, "};");
    };
    print("ALARMS_HDR_T", 0, records::kMetaAlarmsHdr);
    for (std::size_t at = kHeaderSize; at + kItemHeaderSize <= bytes.size();) {
        ALARM_HDR_T hdr{};
        std::memcpy(&hdr, bytes.data() + at, sizeof hdr);
        print("ALARM_HDR_T", at, records::kMetaAlarmHdr);
        const SI_STRUCT_METADATA_T* kinds[] = {nullptr, records::kMetaAlarmMeasFunc,
                                               records::kMetaAlarmHumidity, records::kMetaAlarmInsulation};
        const char* names[] = {nullptr, "AM_MEASFUNC_DEF_DATA_T", "AM_HUMIDITY_DEF_DATA_T",
                               "AM_INSULATION_DEF_DATA_T"};
        print(names[hdr.alarmType], at + kItemHeaderSize, kinds[hdr.alarmType]);
        const std::size_t props = at + hdr.propOffset;
        print("AM_PROPERTY_T", props, records::kMetaAlarmProperty);
        print("AM_PROPERTY_BEEP_T", props + 4, records::kMetaAlarmBeep);
        print("AM_PROPERTY_T", props + 6, records::kMetaAlarmProperty);
        print("AM_PROPERTY_TRANSIENT_T", props + 10, records::kMetaAlarmTransient);
        if (hdr.nextFuncOffset == 0) {
            break;
        }
        at += hdr.nextFuncOffset;
    }
    return VEXO::RES_OK;
}
