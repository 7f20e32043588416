// The name tables of the measurement functions. Each is one table read in both directions, so a name given
// for a value is the name accepted for it; entries marked not accepted are given but map back to 0.

#include <cstring>
#include <span>

#include <imagefile/measurement/measure_func.h>

namespace {

template <typename Value>
struct NameEntry {
    Value value;
    const char* name;
    bool accepted;  // ResNameTo... maps the name back to the value
};

template <typename Value>
const char* NameOf(std::span<const NameEntry<Value>> table, Value value, const char* fallback) {
    for (const auto& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return fallback;
}

template <typename Value>
Value ValueOf(std::span<const NameEntry<Value>> table, const char* name, Value fallback) {
    if (name == nullptr) {
        return fallback;
    }
    for (const auto& entry : table) {
        if (entry.accepted && entry.name != nullptr && std::strcmp(entry.name, name) == 0) {
            return entry.value;
        }
    }
    return fallback;
}

constexpr NameEntry<MFUNC_TYPE_T> kTypeNames[] = {
    {MFUNC_NONE, "none", false},
    {MFUNC_SPOT, "spot", true},
    {MFUNC_BOX, "mbox", true},
    {MFUNC_CIRCLE, "mcircle", true},
    {MFUNC_LINE, "mline", true},
    {MFUNC_CURSOR, " ", false},
    {MFUNC_ISOTHERM, "isotherm", true},
    {MFUNC_REFTEMP, "reftemp", true},
    {MFUNC_DIFF, "diff", true},
    {MFUNC_POLYLINE, "mpolyline", true},
    {MFUNC_UNUSED_10, " ", false},
    // Scripts are published under this name but never made from it.
    {MFUNC_SCRIPT, "script", false},
    {MFUNC_FREEFORM_BOX, nullptr, false},
    {MFUNC_FREEFORM_CHUNK, "none", false},
};

constexpr NameEntry<MFRidEnum> kTempResultNames[] = {
    {MFR_VALUE, "valueT", true},    {MFR_MAX, "maxT", true},   {MFR_MIN, "minT", true},
    {MFR_AVG, "avgT", true},        {MFR_SDEV, "sdevT", true}, {MFR_MEDIAN, "medianT", true},
    {MFR_ISO, "isoCoverage", true},
};

constexpr NameEntry<MFRidEnum> kPrioNames[] = {
    {MFR_VALUE, "value", true}, {MFR_MAX, "max", true},       {MFR_MAXPOS, "maxpos", true},
    {MFR_MIN, "min", true},     {MFR_MINPOS, "minpos", true}, {MFR_AVG, "avg", true},
    {MFR_SDEV, "sdev", true},   {MFR_MEDIAN, "med", true},    {MFR_NOPRIO, "-", true},
    {MFR_ISO, "iso", true},
};

constexpr const char* kStatusChars[] = {"U", "=", ">", "<", "O", "*", "~", "d", "E"};
constexpr const wchar_t* kStatusWChars[] = {L"U", L"=", L">", L"<", L"O", L"*", L"~", L"\u0394", L"E"};
static_assert(std::size(kStatusChars) == MFR_STATE_ERROR + 1 &&
              std::size(kStatusWChars) == MFR_STATE_ERROR + 1);

}  // namespace

MFUNC_TYPE_T CMeasureFunc::ResNameToMFType(const char* name) {
    return ValueOf<MFUNC_TYPE_T>(kTypeNames, name, MFUNC_NONE);
}

const char* CMeasureFunc::MFTypeToResName(MFUNC_TYPE_T type) {
    return NameOf<MFUNC_TYPE_T>(kTypeNames, type, "none");
}

MFRidEnum CMeasureFunc::ResNameToMFRid(const char* name) {
    return ValueOf<MFRidEnum>(kTempResultNames, name, MFR_NONE);
}

const char* CMeasureFunc::MFRidToResName(MFRidEnum id) {
    return NameOf<MFRidEnum>(kTempResultNames, id, nullptr);
}

MFRidEnum CMeasureFunc::ResNameToPrioRes(const char* name) {
    return ValueOf<MFRidEnum>(kPrioNames, name, MFR_NONE);
}

const char* CMeasureFunc::PrioResToResName(MFRidEnum id) {
    return NameOf<MFRidEnum>(kPrioNames, id, "-");
}

const char* CMeasureFunc::GetStatusChar(MFR_RES_STATE_T state) {
    return state < std::size(kStatusChars) ? kStatusChars[state] : "?";
}

const wchar_t* CMeasureFunc::GetStatusWChar(MFR_RES_STATE_T state) {
    return state < std::size(kStatusWChars) ? kStatusWChars[state] : L"?";
}

MFR_RES_STATE_T CMeasureFunc::ConvMCVvalState(int clipState) {
    switch (clipState) {
        case 1:
            return MFR_STATE_VALID;
        case 2:
            return MFR_STATE_OVER;
        case 3:
            return MFR_STATE_UNDER;
        case 4:
            return MFR_STATE_UNTRUSTED;
        default:
            return MFR_STATE_UNDEF;
    }
}
