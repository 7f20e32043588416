// The distance-information part: its sources, their record, the dump and the push/pop of the source list.

#include <imagefile/system_image/distance_info_data.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <imagefile/system_image/system_image.h>
#include <vexo/platform/syslog.h>
#include <vexo/server_resource.h>
#include <vexo/system_config.h>

#include "configured_count.h"
#include "record_walk.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr const char* kInsertSignature =
    "VEXO::RESULT CDistanceInfoData::InsertDataBlock(VEXO::CResourceValue&, LOCK_NOTIFY_T)";
constexpr const char* kPrintSignature = "VEXO::RESULT CDistanceInfoData::PrintData(unsigned, Printer)";
constexpr const char* kBranches[] = {"image.sysimg.distanceInfo.scalar", "image.sysimg.distanceInfo.map"};

// Offsets in a source header.
enum : unsigned { kNext = 0, kFormatRev = 2, kDataSize = 4, kType = 6, kId = 8 };

// One entry of a record, as read.
struct Entry {
    std::size_t pos = 0;
    unsigned next = 0;
    unsigned formatRev = 0;
    unsigned dataSize = 0;
    unsigned type = 0;
    unsigned id = 0;
    std::size_t data = 0;
};

// Walks the entries of a record, checking each against the bytes there. visit(entry, accepted, count) is
// called for every entry; accepted says whether it is within its type's maximum (count is its 0-based number
// among the accepted ones of its type). False when an entry runs past the record.
template <typename Visit>
bool WalkEntries(const sysimg::RecordReader& in, const std::array<std::uint16_t, 2>& maxima, Visit&& visit) {
    const unsigned first = in.Get<std::uint16_t>(2);
    const unsigned headerSize = in.Get<std::uint16_t>(4);
    const unsigned headerLimit = std::min(headerSize, CDistanceInfoData::kSourceHeaderSize);
    std::array<unsigned, 2> counts{};
    for (std::size_t pos = first; pos < in.Size();) {
        Entry e;
        e.pos = pos;
        auto field = [&](unsigned offset) { return in.Get<std::uint16_t>(pos + offset, pos, headerLimit); };
        e.next = field(kNext);
        e.formatRev = field(kFormatRev);
        e.dataSize = field(kDataSize);
        e.type = field(kType);
        e.id = field(kId);
        e.data = pos + headerSize;
        if (!in.Fits(pos, static_cast<std::size_t>(headerSize) + e.dataSize)) {
            return false;
        }
        if (e.type > DI_SOURCE_MAP) {
            VEXO::SysLogExt::PrintF(3, "%s: Skipping distance info source, unknown type (id: %d)",
                                    kInsertSignature, static_cast<int>(e.type));
        } else if (counts[e.type] >= maxima[e.type]) {
            VEXO::SysLogExt::PrintF(
                3, "%s: Skipping distance info source with type %d, too many already added ( %d )",
                kInsertSignature, static_cast<int>(e.type), static_cast<int>(maxima[e.type]));
        } else if ((e.formatRev >> 8) == 1) {
            if (!visit(e, counts[e.type])) {
                return false;
            }
            ++counts[e.type];
        }
        if (e.next == 0) {
            break;
        }
        pos += e.next;
    }
    return true;
}

std::array<std::uint16_t, 2> Maxima() {
    return {CDistanceInfoData::GetDISourceCount(DI_SOURCE_SCALAR),
            CDistanceInfoData::GetDISourceCount(DI_SOURCE_MAP)};
}

}  // namespace

std::array<std::atomic<std::uint16_t>, 2> CDistanceInfoData::mNumSources{};

CDistanceInfoData::CDistanceInfoData() = default;

CDistanceInfoData::~CDistanceInfoData() {
    if (IsInitialized()) {
        CDistanceInfoData::Unload();
    }
}

void CDistanceInfoData::SetDISourceCount(unsigned type, std::uint16_t count) {
    sysimg::RaiseCount(mNumSources, type, count);
}

std::uint16_t CDistanceInfoData::GetDISourceCount(unsigned type) {
    return sysimg::CountOf(mNumSources, type);
}

void CDistanceInfoData::ResetDISourceCount(unsigned type, std::uint16_t count) {
    if (type < mNumSources.size()) {
        mNumSources[type].store(count);
    }
}

unsigned CDistanceInfoData::GetDISourceDataRev(unsigned type) {
    return type <= DI_SOURCE_MAP ? kSourceRevision : 0;
}

void CDistanceInfoData::MakeSources(DISourceType type, VEXO::CServerResource* parent) {
    const unsigned count = GetDISourceCount(type);
    for (unsigned id = 1; id <= count; ++id) {
        std::unique_ptr<CDistanceInfoSource> source;
        if (type == DI_SOURCE_SCALAR) {
            source = std::make_unique<CDISourceScalar>(parent, GetContainer(), GetImageType(), id, 0.0f, -1,
                                                       -1, 0, 0);
        } else {
            source = std::make_unique<CDISourceMap>(parent, GetContainer(), GetImageType(), id, 0, 0, 0, 0, 0,
                                                    0, nullptr, 0);
        }
        mSources->AddSource(std::move(source));
    }
}

RESULT CDistanceInfoData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                               const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mSources = std::make_unique<CDistanceInfoSourceContainer>();
    if (image != nullptr && !image->GetIgnoreConfig()) {
        VEXO::CSystemConfig config;
        config.AddConfig("image.sysimg.distanceInfo", true);
        const VEXO::CSystemCapability caps;
        if (caps.CapabilityExist("image.sysimg.distanceInfo")) {
            for (unsigned type = 0; type < 2; ++type) {
                const std::string branch = kBranches[type];
                const std::string maxCount = branch + ".maxCount";
                config.AddConfig(branch.c_str(), true);
                config.AddConfigValue(maxCount.c_str(), CResourceValue(0));
                CResourceValue value;
                if (caps.CapabilityExist(branch.c_str()) &&
                    caps.GetCapabilityValue(maxCount.c_str(), value) == VEXO::RES_OK) {
                    ResetDISourceCount(type,
                                       static_cast<std::uint16_t>(std::clamp(value.GetInt(), 0, 0xFFFF)));
                }
            }
        }
    }
    const std::pair<DISourceType, const char*> kinds[] = {{DI_SOURCE_SCALAR, "scalar"},
                                                          {DI_SOURCE_MAP, "map"}};
    for (const auto& [type, name] : kinds) {
        if (GetDISourceCount(type) == 0) {
            continue;
        }
        VEXO::CServerResource*& kindNode = type == DI_SOURCE_SCALAR ? mScalarNode : mMapNode;
        if (node != nullptr) {
            auto* made =
                new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY,
                                          VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT |
                                              VEXO::CResource::RES_PERSISTENT);
            if (VEXO::AddChildAndOpen(node, made) == VEXO::RES_OK) {
                kindNode = made;
            }
        }
        MakeSources(type, kindNode);
    }
    return CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
}

void CDistanceInfoData::Clear() {
    mPushed.reset();
    mSources.reset();
    VEXO::CloseServerResource(mScalarNode);
    VEXO::CloseServerResource(mMapNode);
}

RESULT CDistanceInfoData::Unload() {
    CSystemImagePart::Unload();
    Clear();
    return VEXO::RES_OK;
}

CDistanceInfoSource* CDistanceInfoData::GetDISource(DISourceType type, unsigned id, bool& active) const {
    CDistanceInfoSource* source = mSources != nullptr ? mSources->GetSource(type, id) : nullptr;
    active = source != nullptr && source->IsActive();
    return source;
}

CDISourceScalar* CDistanceInfoData::GetDISourceScalar(unsigned id, bool& active) const {
    auto* scalar = dynamic_cast<CDISourceScalar*>(GetDISource(DI_SOURCE_SCALAR, id, active));
    active = active && scalar != nullptr;
    return scalar;
}

CDISourceMap* CDistanceInfoData::GetDISourceMap(unsigned id, bool& active) const {
    auto* map = dynamic_cast<CDISourceMap*>(GetDISource(DI_SOURCE_MAP, id, active));
    active = active && map != nullptr;
    return map;
}

unsigned CDistanceInfoData::GetDISourceDataSize(unsigned type, unsigned id) const {
    if (type == DI_SOURCE_SCALAR) {
        return kScalarDefSize;
    }
    if (type == DI_SOURCE_MAP) {
        bool active = false;
        const CDISourceMap* map = GetDISourceMap(id, active);
        return map != nullptr && map->HasMap() ? kMapDefSize + 4 * map->ValueCount() : kMapDefSize;
    }
    VEXO::SysLogExt::PrintF(2, "%s: Unknown di source type (type: %d)",
                            "CDistanceInfoData::GetDISourceDataSize", static_cast<int>(type));
    return 0;
}

RESULT CDistanceInfoData::GetDataBlockInfo(unsigned& revision, unsigned& size, bool& present) const {
    size = 0;
    for (unsigned type = 0; type < 2; ++type) {
        for (unsigned id = 1; id <= GetDISourceCount(type); ++id) {
            bool active = false;
            if (GetDISource(static_cast<DISourceType>(type), id, active) != nullptr && active) {
                size += kSourceHeaderSize + GetDISourceDataSize(type, id);
            }
        }
    }
    if (size != 0) {
        size += kHeaderSize;
        revision = kRevision;
        present = true;
    }
    return VEXO::RES_OK;
}

RESULT CDistanceInfoData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                           EXTRACT_STATE_T /*state*/) {
    unsigned revision = 0;
    unsigned size = 0;
    bool present = false;
    GetDataBlockInfo(revision, size, present);
    if (size == 0) {
        return VEXO::ERR_NOT_FOUND;
    }
    sysimg::RecordWriter out(size);
    out.Put<std::uint16_t>(0, 1);
    out.Put<std::uint16_t>(2, kHeaderSize);
    out.Put<std::uint16_t>(4, kSourceHeaderSize);
    std::size_t pos = kHeaderSize;
    std::size_t last = pos;
    for (unsigned type = 0; type < 2; ++type) {
        for (unsigned id = 1; id <= GetDISourceCount(type); ++id) {
            bool active = false;
            const CDistanceInfoSource* source = GetDISource(static_cast<DISourceType>(type), id, active);
            if (source == nullptr || !active) {
                continue;
            }
            const unsigned dataSize = GetDISourceDataSize(type, id);
            // The entry's sizes are 16-bit fields: a larger map is refused, not written corrupt.
            if (kSourceHeaderSize + dataSize > 0xFFFF) {
                return VEXO::ERR_BAD_DATA;
            }
            out.Put<std::uint16_t>(pos + kNext, static_cast<std::uint16_t>(kSourceHeaderSize + dataSize));
            out.Put<std::uint16_t>(pos + kFormatRev, kSourceRevision);
            out.Put<std::uint16_t>(pos + kDataSize, static_cast<std::uint16_t>(dataSize));
            out.Put<std::uint16_t>(pos + kType, static_cast<std::uint16_t>(type));
            out.Put<std::uint16_t>(pos + kId, static_cast<std::uint16_t>(id));
            const std::size_t data = pos + kSourceHeaderSize;
            std::uint16_t valid = 0;
            source->GetValid(valid);
            if (const auto* scalar = dynamic_cast<const CDISourceScalar*>(source)) {
                float distance = 0;
                std::int16_t x = 0;
                std::int16_t y = 0;
                std::uint16_t radius = 0;
                scalar->GetDistance(distance, x, y);
                scalar->GetValidRadius(radius);
                out.Put<float>(data, distance);
                out.Put<std::int16_t>(data + 4, x);
                out.Put<std::int16_t>(data + 6, y);
                out.Put<std::uint16_t>(data + 8, valid);
                out.Put<std::uint16_t>(data + 10, radius);
            } else if (const auto* map = dynamic_cast<const CDISourceMap*>(source)) {
                for (unsigned which = 0; which < 6; ++which) {
                    out.Put<std::uint16_t>(data + 2 * which,
                                           static_cast<std::uint16_t>(map->GetDimension(which)));
                }
                out.Put<std::uint16_t>(data + 12, valid);
                if (map->HasMap()) {
                    for (unsigned i = 0; i < map->ValueCount(); ++i) {
                        out.Put<float>(data + kMapDefSize + 4 * i, map->ValueAt(i));
                    }
                }
            }
            last = pos;
            pos += kSourceHeaderSize + dataSize;
        }
    }
    out.Put<std::uint16_t>(last + kNext, 0);
    return value.Set(out.Data(), static_cast<unsigned>(out.Size()), CResourceValue::COPY_OWN, kRevision);
}

RESULT CDistanceInfoData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT taken = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (taken != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): 0x%x", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify, taken);
        return taken;
    }
    if (bytes == nullptr || (revision >> 8) != 1 || size < kHeaderSize || mSources == nullptr) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    }
    std::uint16_t mark = 0;
    std::memcpy(&mark, bytes, sizeof mark);
    const sysimg::RecordReader in(bytes, size, mark == 0x0100);

    CDistanceInfoSourceContainer read;
    const bool whole = WalkEntries(in, Maxima(), [&](const Entry& e, unsigned count) {
        const std::size_t limit = e.dataSize;
        auto u16 = [&](unsigned offset) { return in.Get<std::uint16_t>(e.data + offset, e.data, limit); };
        auto s16 = [&](unsigned offset) { return static_cast<std::int16_t>(u16(offset)); };
        std::unique_ptr<CDistanceInfoSource> source;
        if (e.type == DI_SOURCE_SCALAR) {
            source = std::make_unique<CDISourceScalar>(nullptr, GetContainer(), GetImageType(), count + 1,
                                                       in.GetFloat(e.data, e.data, limit), s16(4), s16(6),
                                                       u16(10), u16(8));
        } else {
            const std::uint16_t height = u16(8);
            const std::uint16_t width = u16(10);
            const std::size_t values = static_cast<std::size_t>(height) * width;
            float* map = nullptr;
            if (values != 0) {
                if (e.dataSize < kMapDefSize + 4 * values) {
                    return false;
                }
                map = new float[values];
                for (std::size_t i = 0; i < values; ++i) {
                    map[i] = in.GetFloat(e.data + kMapDefSize + 4 * i);
                }
            }
            source =
                std::make_unique<CDISourceMap>(nullptr, GetContainer(), GetImageType(), count + 1, s16(0),
                                               s16(2), u16(4), u16(6), height, width, map, u16(12));
        }
        source->SetActive(true);
        read.AddSource(std::move(source));
        return true;
    });
    if (!whole) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    }
    for (unsigned type = 0; type < 2; ++type) {
        for (unsigned id = 1;; ++id) {
            CDistanceInfoSource* own = mSources->GetSource(static_cast<DISourceType>(type), id);
            if (own == nullptr) {
                break;
            }
            if (const CDistanceInfoSource* match = read.GetSource(static_cast<DISourceType>(type), id)) {
                own->CopyContent(match);
            } else {
                own->SetActive(false);
            }
        }
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CDistanceInfoData::SetInvalid() {
    if (mSources != nullptr) {
        for (const auto& source : mSources->GetSourceList()) {
            source->SetActive(false);
        }
    }
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CDistanceInfoData::Push() {
    if (mSources != nullptr && mPushed == nullptr) {
        mPushed = std::make_unique<CDistanceInfoSourceContainer>(*mSources);
    }
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CDistanceInfoData::Pop() {
    if (mPushed == nullptr) {
        return VEXO::ERR_WRONG_STATE;
    }
    mSources = std::move(mPushed);
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CDistanceInfoData::PrintData(unsigned indent, Printer printer) {
    Printer print = printer != nullptr ? printer : mDoPrint;
    CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
    const RESULT extracted = ExtractDataBlock(value, 0, 0);
    if (extracted != VEXO::RES_OK) {
        return extracted;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (bytes == nullptr || size < kHeaderSize) {
        print(indent, "DISTANCE_INFO_HDR_T {ERR_BAD_DATA}");
        return extracted;
    }
    const sysimg::RecordReader in(bytes, size, false);
    print(indent, "DISTANCE_INFO_HDR_T {");
    print(indent + 1, "endianTest = %d", static_cast<std::int16_t>(in.Get<std::uint16_t>(0)));
    print(indent + 1, "firstDiSourceOffset = %d", static_cast<std::int16_t>(in.Get<std::uint16_t>(2)));
    print(indent + 1, "diSourceDefHdrSize = %d", static_cast<std::int16_t>(in.Get<std::uint16_t>(4)));
    print(indent, "}");
    WalkEntries(in, Maxima(), [&](const Entry& e, unsigned /*count*/) {
        print(indent, "DI_SOURCE_HDR_T {");
        print(indent + 1, "nextDiSourceOffset = %u", e.next);
        print(indent + 1, "typeDepFormatRev = %u", e.formatRev);
        print(indent + 1, "typeDepDataSize = %u", e.dataSize);
        print(indent + 1, "diSourceType = %u", e.type);
        print(indent + 1, "diSourceId = %u", e.id);
        print(indent, "}");
        if (e.type == DI_SOURCE_SCALAR) {
            print(indent, "DI_SOURCE_SCALAR_DEF_DATA_T {");
            print(indent + 1, "value = %g", static_cast<double>(in.GetFloat(e.data)));
            print(indent + 1, "x = %d", static_cast<std::int16_t>(in.Get<std::uint16_t>(e.data + 4)));
            print(indent + 1, "y = %d", static_cast<std::int16_t>(in.Get<std::uint16_t>(e.data + 6)));
            print(indent + 1, "valid = %u", in.Get<std::uint16_t>(e.data + 8));
            print(indent + 1, "validRadius = %u", in.Get<std::uint16_t>(e.data + 10));
            print(indent, "}");
        } else {
            static constexpr const char* kNames[] = {"x",         "y",        "heightPx", "widthPx",
                                                     "heightNbr", "widthNbr", "valid"};
            print(indent, "DI_SOURCE_MAP_DEF_DATA_T {");
            for (unsigned i = 0; i < std::size(kNames); ++i) {
                print(indent + 1, "%s = %u", kNames[i], in.Get<std::uint16_t>(e.data + 2 * i));
            }
            print(indent, "}");
        }
        return true;
    });
    (void)kPrintSignature;
    return extracted;
}
