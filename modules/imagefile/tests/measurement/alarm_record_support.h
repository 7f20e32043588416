#pragma once
// The alarm record as a machine of the other byte order writes it: every field turned by its table, the
// labels by 32-bit characters, the beep bytes left as they are.

#include <cstring>
#include <vector>

#include <imagefile/records/alarm_data.h>
#include <imagefile/records/endian_swap_struct.h>

namespace alarm_test {

inline std::vector<char> SwappedAlarmRecord(std::vector<char> bytes) {
    auto* b = reinterpret_cast<unsigned char*>(bytes.data());
    ALARMS_HDR_T header{};
    std::memcpy(&header, b, sizeof header);
    EndianSwapStruct(b, sizeof header, records::kMetaAlarmsHdr);
    const SI_STRUCT_METADATA_T* kinds[] = {nullptr, records::kMetaAlarmMeasFunc, records::kMetaAlarmHumidity,
                                           records::kMetaAlarmInsulation};
    for (std::size_t at = header.firstFuncOffset; at < bytes.size();) {
        ALARM_HDR_T item{};
        std::memcpy(&item, b + at, sizeof item);
        EndianSwapStruct(b + at, sizeof item, records::kMetaAlarmHdr);
        EndianSwapStruct(b + at + sizeof item, item.typeDepDataSize, kinds[item.alarmType]);
        for (std::size_t c = 0; c < item.labelSize; c += 4) {
            SwapLong(b + at + sizeof item + item.typeDepDataSize + c);
        }
        const std::size_t props = at + item.propOffset;
        EndianSwapStruct(b + props, 4, records::kMetaAlarmProperty);
        EndianSwapStruct(b + props + 6, 4, records::kMetaAlarmProperty);
        EndianSwapStruct(b + props + 10, 8, records::kMetaAlarmTransient);
        if (item.nextFuncOffset == 0) {
            break;
        }
        at += item.nextFuncOffset;
    }
    return bytes;
}

}  // namespace alarm_test
