// The external-sensor part: its readings, their record and the push/pop of the reading list.

#include <imagefile/system_image/ext_sensor_data.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <vexo/platform/syslog.h>
#include <vexo/server_resource.h>

#include "configured_count.h"
#include "record_walk.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr const char* kInsertSignature =
    "VEXO::RESULT CExternalSensorData::InsertDataBlock(VEXO::CResourceValue&, LOCK_NOTIFY_T)";
constexpr const char* kPushSignature = "VEXO::RESULT CExternalSensorData::Push()";
constexpr const char* kPopSignature = "VEXO::RESULT CExternalSensorData::Pop()";

// Offsets in an entry header and in the general record.
enum : unsigned {
    kEntryNext = 0,
    kEntryRevision = 2,
    kEntryDataSize = 4,
    kEntryLabelSize = 6,
    kEntryType = 10,
    kEntryId = 12,
};
enum : unsigned {
    kRecState = 0,
    kRecQuantity = 2,
    kRecAux = 4,
    kRecMeas = 6,
    kRecName = 8,
    kRecSensorId = 24,
    kRecTime = 32,
    kRecTimeMs = 36,
    kRecCount = 40,
    kRecX = 44,
    kRecY = 46,
    kRecMeasFuncType = 48,
    kRecMeasFuncId = 50,
    kRecValueType = 52,
    kRecPrecision = 54,
    kRecIsDiff = 56,
    kRecValueValid = 58,
    kRecProtocol = 60,
    kRecUnitPrefix = 62,
    kRecValueSize = 68,
};
constexpr unsigned kNameBytes = 16;
constexpr unsigned kMaxEntry = 0xFFFF;

unsigned LabelSize(const CExtSensor& sensor) {
    return (static_cast<unsigned>(sensor.GetLabel().size()) * 4 + 8) & ~7u;
}

unsigned EntrySize(const CExtSensor& sensor) {
    return CExternalSensorData::kEntryHeaderSize + sensor.GetDataSize() + LabelSize(sensor);
}

bool Extracted(const CExtSensor& sensor) {
    return sensor.IsActive() && sensor.GetType() == EXT_SENSOR_GENERAL;
}

// Revision 0x0100 keeps the peak kind in the auxiliary information.
void ConvertMinorZero(CEGeneral::Fields& fields) {
    if (fields.auxInfo == 6) {
        fields.auxInfo = 0;
        fields.measInfo = 4;
    } else if (fields.auxInfo == 5) {
        fields.auxInfo = 0;
        fields.measInfo = 3;
    } else {
        fields.measInfo = 0;
    }
}

// The general reading of an accepted entry whose data starts at data and holds dataSize bytes.
std::unique_ptr<CEGeneral> ReadGeneral(const sysimg::RecordReader& in, std::size_t data, unsigned dataSize,
                                       unsigned revision, unsigned slot, CSystemImageContainer* container,
                                       SYSIMG_TYPE_T imageType) {
    const std::size_t limit = std::min<unsigned>(dataSize, CEGeneral::kRecordSize);
    auto u16 = [&](unsigned offset) { return in.Get<std::uint16_t>(data + offset, data, limit); };
    CEGeneral::Fields fields;
    const unsigned state = u16(kRecState);
    fields.state = static_cast<ES_GENERAL_STATE>(state == ES_STATE_LIVE      ? ES_STATE_RECALL_LIVE
                                                 : state == ES_STATE_GRABBED ? ES_STATE_RECALL_GRABBED
                                                                             : state);
    fields.quantity = u16(kRecQuantity);
    fields.auxInfo = u16(kRecAux);
    fields.measInfo = u16(kRecMeas);
    if ((revision & 0xFF) == 0) {
        ConvertMinorZero(fields);
    }
    if (limit >= kRecName + kNameBytes) {
        const char* name = in.At(data + kRecName);
        fields.name.assign(name, strnlen(name, CEGeneral::kMaxName));
    }
    fields.sensorId = in.Get<std::uint64_t>(data + kRecSensorId, data, limit);
    fields.time = in.Get<std::uint32_t>(data + kRecTime, data, limit);
    fields.timeMs = in.Get<std::uint32_t>(data + kRecTimeMs, data, limit);
    fields.count = in.Get<std::uint32_t>(data + kRecCount, data, limit);
    fields.x = u16(kRecX);
    fields.y = u16(kRecY);
    fields.measFuncType = u16(kRecMeasFuncType);
    fields.measFuncId = u16(kRecMeasFuncId);
    fields.precision = u16(kRecPrecision);
    fields.isDiff = u16(kRecIsDiff) != 0;
    fields.valueValid = u16(kRecValueValid) != 0;
    fields.protocolVersion = static_cast<std::int16_t>(u16(kRecProtocol));
    fields.unitPrefix = static_cast<std::int16_t>(u16(kRecUnitPrefix));
    CResourceValue value{CResourceValue::RES_VAL_DOUBLE};
    if (u16(kRecValueType) == CResourceValue::RES_VAL_DOUBLE) {
        value = CResourceValue(in.GetDouble(data + CEGeneral::kRecordSize, data, dataSize));
    }
    return std::make_unique<CEGeneral>(nullptr, container, imageType, slot, fields, value);
}

std::wstring ReadLabel(const sysimg::RecordReader& in, std::size_t label, unsigned labelSize) {
    std::wstring text;
    for (unsigned i = 0; i < labelSize / 4 && text.size() < CExtSensor::kMaxLabel; ++i) {
        const std::uint32_t ch = in.Get<std::uint32_t>(label + 4 * i);
        if (ch == 0) {
            break;
        }
        text.push_back(static_cast<wchar_t>(ch));
    }
    return text;
}

}  // namespace

std::array<std::atomic<std::uint16_t>, 2> CExternalSensorData::mNumFun{};

CExternalSensorData::CExternalSensorData() = default;

CExternalSensorData::~CExternalSensorData() {
    if (IsInitialized()) {
        CExternalSensorData::Unload();
    }
}

void CExternalSensorData::SetExtSensDataCount(unsigned type, std::uint16_t count) {
    sysimg::RaiseCount(mNumFun, type, count);
}

std::uint16_t CExternalSensorData::GetExtSensDataCount(unsigned type) {
    return sysimg::CountOf(mNumFun, type);
}

RESULT CExternalSensorData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                 const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                                 CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mList = std::make_unique<SensorList>();
    std::uint16_t expected = 0;
    mNumFun[EXT_SENSOR_GENERAL].compare_exchange_strong(expected, kDefaultGeneralCount);
    if (node != nullptr) {
        auto* general =
            new VEXO::CServerResource("general", VEXO::CResource::RES_ENTRY,
                                      VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT);
        if (VEXO::AddChildAndOpen(node, general) == VEXO::RES_OK) {
            mGeneralNode = general;
        }
    }
    const unsigned count = mNumFun[EXT_SENSOR_GENERAL].load();
    for (unsigned slot = 1; slot <= count; ++slot) {
        mList->push_back(std::make_unique<CEGeneral>(mGeneralNode, container, imageType, slot,
                                                     CEGeneral::Fields{}, CResourceValue(0.0)));
    }
    return CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
}

void CExternalSensorData::Clear() {
    mPushed.reset();
    mList.reset();
    VEXO::CloseServerResource(mGeneralNode);
}

RESULT CExternalSensorData::Unload() {
    CSystemImagePart::Unload();
    Clear();
    return VEXO::RES_OK;
}

CExtSensor* CExternalSensorData::GetExtSensor(EXT_SENSOR_TYPE_T type, unsigned id, bool& active) const {
    if (mList != nullptr) {
        for (const auto& sensor : *mList) {
            if (sensor->GetType() == type && sensor->GetId() == id) {
                active = sensor->IsActive();
                return sensor.get();
            }
        }
    }
    return nullptr;
}

CEGeneral* CExternalSensorData::GetGeneralExtSens(unsigned id, bool& active) const {
    return dynamic_cast<CEGeneral*>(GetExtSensor(EXT_SENSOR_GENERAL, id, active));
}

unsigned CExternalSensorData::GetExtSensorDataSize(EXT_SENSOR_TYPE_T type, unsigned id) const {
    bool active = false;
    const CExtSensor* sensor = GetExtSensor(type, id, active);
    return sensor != nullptr ? sensor->GetDataSize() : 0;
}

RESULT CExternalSensorData::GetDataBlockInfo(unsigned& revision, unsigned& size, bool& present) const {
    size = 0;
    if (mList == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    for (const auto& sensor : *mList) {
        if (Extracted(*sensor)) {
            size += EntrySize(*sensor);
        }
    }
    if (size != 0) {
        size += kHeaderSize;
        revision = kRevision;
        present = true;
    }
    return VEXO::RES_OK;
}

RESULT CExternalSensorData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                             EXTRACT_STATE_T /*state*/) {
    unsigned revision = 0;
    unsigned size = 0;
    bool present = false;
    RESULT result = GetDataBlockInfo(revision, size, present);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (size == 0) {
        return VEXO::ERR_NOT_FOUND;
    }
    // The entry's next field and sizes are 16 bits wide: a reading that does not fit is not written corrupt.
    for (const auto& sensor : *mList) {
        if (Extracted(*sensor) && EntrySize(*sensor) > kMaxEntry) {
            return VEXO::ERR_BAD_DATA;
        }
    }
    sysimg::RecordWriter out(size);
    out.Put<std::uint16_t>(0, 1);
    out.Put<std::uint16_t>(2, kHeaderSize);
    out.Put<std::uint16_t>(4, kEntryHeaderSize);
    std::size_t pos = kHeaderSize;
    std::size_t last = pos;
    for (const auto& sensor : *mList) {
        if (!Extracted(*sensor)) {
            continue;
        }
        const unsigned dataSize = sensor->GetDataSize();
        const unsigned labelSize = LabelSize(*sensor);
        out.Put<std::uint16_t>(pos + kEntryNext, static_cast<std::uint16_t>(EntrySize(*sensor)));
        out.Put<std::uint16_t>(pos + kEntryRevision, mExtSensRev[sensor->GetType()]);
        out.Put<std::uint16_t>(pos + kEntryDataSize, static_cast<std::uint16_t>(dataSize));
        out.Put<std::uint16_t>(pos + kEntryLabelSize, static_cast<std::uint16_t>(labelSize));
        out.Put<std::uint16_t>(pos + kEntryType, static_cast<std::uint16_t>(sensor->GetType()));
        out.Put<std::uint16_t>(pos + kEntryId, static_cast<std::uint16_t>(sensor->GetId()));
        const std::size_t data = pos + kEntryHeaderSize;
        if (const auto* general = dynamic_cast<const CEGeneral*>(sensor.get())) {
            const CEGeneral::Fields& f = general->GetFields();
            const unsigned state = f.state == ES_STATE_RECALL_LIVE      ? ES_STATE_LIVE
                                   : f.state == ES_STATE_RECALL_GRABBED ? ES_STATE_GRABBED
                                                                        : f.state;
            auto u16 = [&](unsigned offset, unsigned field) {
                out.Put<std::uint16_t>(data + offset, static_cast<std::uint16_t>(field));
            };
            u16(kRecState, state);
            u16(kRecQuantity, f.quantity);
            u16(kRecAux, f.auxInfo);
            u16(kRecMeas, f.measInfo);
            out.PutBytes(data + kRecName, f.name.data(),
                         std::min<std::size_t>(f.name.size(), CEGeneral::kMaxName));
            out.Put<std::uint64_t>(data + kRecSensorId, f.sensorId);
            out.Put<std::uint32_t>(data + kRecTime, f.time);
            out.Put<std::uint32_t>(data + kRecTimeMs, f.timeMs);
            out.Put<std::uint32_t>(data + kRecCount, f.count);
            u16(kRecX, f.x);
            u16(kRecY, f.y);
            u16(kRecMeasFuncType, f.measFuncType);
            u16(kRecMeasFuncId, f.measFuncId);
            u16(kRecValueType, general->Value().Type());
            u16(kRecPrecision, f.precision);
            u16(kRecIsDiff, f.isDiff ? 1 : 0);
            u16(kRecValueValid, f.valueValid ? 1 : 0);
            u16(kRecProtocol, static_cast<std::uint16_t>(f.protocolVersion));
            u16(kRecUnitPrefix, static_cast<std::uint16_t>(f.unitPrefix));
            const unsigned valueSize = general->GetValueSize();
            out.Put<std::uint32_t>(data + kRecValueSize, valueSize);
            char* valueBytes = nullptr;
            unsigned valueBytesSize = 0;
            if (valueSize != 0 &&
                general->Value().GetAsTransparent(&valueBytes, valueBytesSize,
                                                  CResourceValue::COPY_REFERENCE) == VEXO::RES_OK) {
                out.PutBytes(data + CEGeneral::kRecordSize, valueBytes, std::min(valueBytesSize, valueSize));
            }
        }
        const std::size_t label = data + dataSize;
        const std::wstring& text = sensor->GetLabel();
        for (std::size_t i = 0; i < text.size(); ++i) {
            out.Put<std::uint32_t>(label + 4 * i, static_cast<std::uint32_t>(text[i]));
        }
        last = pos;
        pos += EntrySize(*sensor);
    }
    out.Put<std::uint16_t>(last + kEntryNext, 0);
    return value.Set(out.Data(), static_cast<unsigned>(out.Size()), CResourceValue::COPY_OWN, kRevision);
}

RESULT CExternalSensorData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT taken = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (taken != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): 0x%x", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify, taken);
        return taken;
    }
    if (bytes == nullptr || (revision >> 8) != 1 || (size != 0 && size < kHeaderSize) || mList == nullptr) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    }
    if (size == 0) {
        return VEXO::RES_OK;
    }
    std::uint16_t mark = 0;
    std::memcpy(&mark, bytes, sizeof mark);
    const sysimg::RecordReader in(bytes, size, mark == 0x0100);
    const unsigned headerSize = in.Get<std::uint16_t>(2);
    const unsigned entryHeaderSize = in.Get<std::uint16_t>(4);
    const unsigned headerLimit = std::min(entryHeaderSize, kEntryHeaderSize);

    // Every entry is checked against the bytes there before anything of the part changes.
    std::array<unsigned, 2> counts{};
    SensorList read;
    for (std::size_t pos = headerSize; pos < size;) {
        auto field = [&](unsigned offset) { return in.Get<std::uint16_t>(pos + offset, pos, headerLimit); };
        const unsigned next = field(kEntryNext);
        const unsigned entryRevision = field(kEntryRevision);
        const unsigned dataSize = field(kEntryDataSize);
        const unsigned labelSize = field(kEntryLabelSize);
        const unsigned type = field(kEntryType);
        if (!in.Fits(pos, static_cast<std::size_t>(entryHeaderSize) + dataSize + labelSize)) {
            VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSignature,
                                    static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify);
            return VEXO::ERR_BAD_DATA;
        }
        const bool accepted = type == EXT_SENSOR_GENERAL && counts[type] < mNumFun[type].load();
        if (accepted && (entryRevision >> 8) == 1) {
            const std::size_t data = pos + entryHeaderSize;
            auto general = ReadGeneral(in, data, dataSize, entryRevision, counts[type] + 1, GetContainer(),
                                       GetImageType());
            if (labelSize != 0) {
                general->SetLabel(ReadLabel(in, data + dataSize, labelSize));
            }
            general->SetActive(true);
            read.push_back(std::move(general));
            ++counts[type];
        }
        if (next == 0) {
            break;
        }
        pos += next;
    }

    for (const auto& sensor : *mList) {
        const auto match = std::find_if(read.begin(), read.end(), [&](const auto& candidate) {
            return candidate->GetType() == sensor->GetType() && candidate->GetId() == sensor->GetId();
        });
        if (match != read.end()) {
            sensor->CopyContent(**match);
        } else {
            sensor->SetActive(false);
        }
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CExternalSensorData::SetInvalid() {
    if (mList != nullptr) {
        for (const auto& sensor : *mList) {
            sensor->SetActive(false);
        }
    }
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CExternalSensorData::Push() {
    if (mList != nullptr) {
        auto copy = std::make_unique<SensorList>();
        for (const auto& sensor : *mList) {
            copy->push_back(sensor->AllocCopy());
        }
        mPushed = std::move(copy);
    }
    UpdatePushCount();
    VEXO::SysLogExt::ResultF(VEXO::RES_OK, 4, "< %s[%p](): 0x%X", kPushSignature, static_cast<void*>(this),
                             VEXO::RES_OK);
    return VEXO::RES_OK;
}

RESULT CExternalSensorData::Pop() {
    RESULT result = VEXO::ERR_WRONG_STATE;
    if (mPushed != nullptr) {
        mList = std::move(mPushed);
        Updated(nullptr);
        result = VEXO::RES_OK;
    }
    VEXO::SysLogExt::ResultF(result, 4, "< %s[%p](): 0x%X", kPopSignature, static_cast<void*>(this), result);
    return result;
}
