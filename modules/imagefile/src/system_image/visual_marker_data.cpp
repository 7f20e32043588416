// The visual-marker part: its markers, their record, push and pop, and the geometry fan-outs.

#include <imagefile/system_image/visual_marker_data.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include <imagefile/measurement/v_arrow.h>
#include <imagefile/measurement/v_box.h>
#include <imagefile/measurement/v_spot.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/platform/syslog.h>
#include <vexo/server_resource.h>
#include <vexo/system_config.h>

#include "record_walk.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr const char* kInsertSignature =
    "virtual ULONG CVisualMarkerData::InsertDataBlock(VEXO::CResourceValue&, "
    "CSystemImagePart::LOCK_NOTIFY_T)";
constexpr const char* kPushSignature = "virtual ULONG CVisualMarkerData::Push()";
constexpr const char* kPopSignature = "virtual ULONG CVisualMarkerData::Pop()";
constexpr unsigned kLogLevel = 2;
constexpr unsigned kResultLimit = 4;
constexpr const char* kKindNames[CVisualMarkerData::kKinds] = {nullptr, "spot", "arrow", "box"};
constexpr int kMaxCoord = 0xFFFF;
constexpr std::size_t kMaxFields = 6;  // 16-bit fields of the largest marker data (the arrow)

// Offsets in an entry header.
enum : unsigned {
    kEntrySize = 0,
    kEntryRev = 2,
    kEntryDataSize = 4,
    kEntryLabelSize = 6,
    kEntryPropOffset = 8,
    kEntryKind = 10,
    kEntryId = 12
};

bool IsCharacter(std::uint32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Bytes of the label field of a label of that many characters: the characters and a terminating zero,
// rounded down to 8 (which the zero always fits in).
unsigned LabelFieldSize(std::size_t chars) {
    return static_cast<unsigned>((chars * 4 + 8) & ~std::size_t{7});
}

std::uint16_t ToRecord(double value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, static_cast<double>(kMaxCoord)));
}

template <typename Each>
void ForEach(const CMarkerBaseList* list, Each&& each) {
    if (list == nullptr) {
        return;
    }
    for (CMarkerBase* m = list->GetMarkerList(); m != nullptr; m = m->GetNext()) {
        each(*m);
    }
}

}  // namespace

// One entry of a record as read: its kind, its data fields in host order, its label and colour.
struct CVisualMarkerData::Parsed {
    unsigned kind = 0;
    std::array<std::uint16_t, kMaxFields> data{};
    bool hasLabel = false;
    std::wstring label;
    bool hasColor = false;
    std::array<std::uint8_t, 3> color{};
};

std::array<std::atomic<std::uint16_t>, CVisualMarkerData::kKinds> CVisualMarkerData::mNumFun{};

std::uint16_t CVisualMarkerData::GetMaxCount(unsigned kind) {
    return kind > 0 && kind < kKinds ? mNumFun[kind].load() : 0;
}

void CVisualMarkerData::SetMaxCount(unsigned kind, std::uint16_t count) {
    if (kind > 0 && kind < kKinds) {
        mNumFun[kind].store(count);
    }
}

CVisualMarkerData::~CVisualMarkerData() {
    if (IsInitialized()) {
        Unload();
    }
    mSaved.reset();
    mLive.reset();
    CloseFolders();
}

RESULT CVisualMarkerData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                               const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    if (part == SYSIMG_VISUAL_MARKER_DATA) {
        const VEXO::CVexoRect& frame =
            frameBuffer.secondaryRect.IsEmpty() ? frameBuffer.primaryRect : frameBuffer.secondaryRect;
        const VEXO::CVexoRect& reference =
            frameBuffer.primaryRect.IsEmpty() ? frameBuffer.secondaryRect : frameBuffer.primaryRect;
        return InitMarkers(part, node, queueId, "visualMarkers", frame, reference, image, container,
                           imageType);
    }
    return InitMarkers(part, node, queueId, "irMarkers", frameBuffer.primaryRect, frameBuffer.primaryRect,
                       image, container, imageType);
}

namespace {

// Where marker i (from 0) of n of a kind stands: the base point, then alternately back and forward by a
// growing number of steps.
VEXO::CVexoPoint DefaultPlace(VEXO::CVexoPoint base, VEXO::CVexoPoint step, unsigned i) {
    VEXO::CVexoPoint point = base;
    for (unsigned k = 1; k <= i; ++k) {
        step.x = -step.x;
        step.y = -step.y;
        point.x += static_cast<int>(k) * step.x;
        point.y += static_cast<int>(k) * step.y;
    }
    return point;
}

unsigned short Coord(int value) {
    return static_cast<unsigned short>(std::clamp(value, 0, kMaxCoord));
}

}  // namespace

RESULT CVisualMarkerData::InitMarkers(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                      const char* path, const VEXO::CVexoRect& frame,
                                      const VEXO::CVexoRect& reference, CSystemImage* image,
                                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, SYSIMG_FRAMEBUF_T{}, image, container, imageType);
    mSaved.reset();
    mLive = std::make_unique<CMarkerBaseList>();
    CloseFolders();
    mMade = {};
    // Without a frame (a stand-alone image) coordinates are bounded only by their 16 bits.
    mFramed = !frame.IsEmpty();
    if (!mFramed) {
        mFrame.Set(0, 0, kMaxCoord, kMaxCoord);
    } else {
        mFrame = frame;
    }

    const std::string base = std::string("image.sysimg.") + path;
    if (image != nullptr && !image->GetIgnoreConfig()) {
        VEXO::CSystemConfig config;
        config.AddConfig(base.c_str(), true);
        for (unsigned kind = VMARKER_SPOT; kind < kKinds; ++kind) {
            const std::string branch = base + "." + kKindNames[kind];
            config.AddConfig(branch.c_str(), true);
            config.AddConfigValue((branch + ".maxCount").c_str(), CResourceValue(0));
        }
    }
    const VEXO::CSystemCapability caps;
    if (caps.CapabilityExist(base.c_str())) {
        for (unsigned kind = VMARKER_SPOT; kind < kKinds; ++kind) {
            const std::string branch = base + "." + kKindNames[kind];
            CResourceValue value;
            if (caps.CapabilityExist(branch.c_str()) &&
                caps.GetCapabilityValue((branch + ".maxCount").c_str(), value) == VEXO::RES_OK) {
                SetMaxCount(kind, static_cast<std::uint16_t>(std::clamp(value.GetInt(), 0, kMaxCoord)));
            }
        }
    }

    mRescaled = mFramed && frame != reference && reference.Width() > 0;
    mFactor = mRescaled ? static_cast<double>(frame.Width()) / reference.Width() : 1.0;
    mDx = 0;
    mDy = 0;

    const int w = frame.IsEmpty() ? 0 : frame.Width();
    const int h = frame.IsEmpty() ? 0 : frame.Height();
    for (unsigned kind = VMARKER_SPOT; kind < kKinds; ++kind) {
        const unsigned n = GetMaxCount(kind);
        if (n == 0) {
            continue;
        }
        if (node != nullptr) {
            auto* folder =
                new VEXO::CServerResource(kKindNames[kind], VEXO::CResource::RES_ENTRY,
                                          VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT);
            if (VEXO::AddChildAndOpen(node, folder) == VEXO::RES_OK) {
                mKindFolders[kind] = folder;
            }
        }
        const VEXO::CVexoPoint step{w / static_cast<int>(n + 2), h / static_cast<int>(n + 2)};
        const VEXO::CVexoPoint start =
            kind == VMARKER_BOX ? VEXO::CVexoPoint{w / 3, h / 3} : VEXO::CVexoPoint{w / 2, h / 2};
        for (unsigned i = 0; i < n; ++i) {
            const VEXO::CVexoPoint at = DefaultPlace(start, step, i);
            const unsigned id = i + 1;
            std::unique_ptr<CMarkerBase> marker;
            if (kind == VMARKER_SPOT) {
                marker = std::make_unique<CVSpot>(mKindFolders[kind], container, part, imageType, id,
                                                  Coord(at.x), Coord(at.y), mFrame);
            } else if (kind == VMARKER_ARROW) {
                marker = std::make_unique<CVArrow>(mKindFolders[kind], container, part, imageType, id,
                                                   Coord(at.x), Coord(at.y), Coord(at.x + w / 4),
                                                   Coord(at.y + h / 4), true, false, mFrame);
            } else {
                marker =
                    std::make_unique<CVBox>(mKindFolders[kind], container, part, imageType, id, Coord(at.x),
                                            Coord(at.y), Coord(w / 3), Coord(h / 3), mFrame);
            }
            mLive->InsertMarker(std::move(marker), mLive->GetNextMarker(nullptr, true));
        }
        mMade[kind] = n;
    }
    return CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
}

void CVisualMarkerData::CloseFolders() {
    for (VEXO::CServerResource*& folder : mKindFolders) {
        VEXO::CloseServerResource(folder);
    }
}

RESULT CVisualMarkerData::Unload() {
    CSystemImagePart::Unload();
    mSaved.reset();
    mLive.reset();
    CloseFolders();
    return VEXO::RES_OK;
}

CVisualMarker* CVisualMarkerData::GetVMarker(VMARKER_TYPE_T kind, unsigned id, bool& active) const {
    if (mLive == nullptr) {
        return nullptr;
    }
    bool found = false;
    auto* marker = dynamic_cast<CVisualMarker*>(mLive->GetMarker(kind, id, found));
    if (marker != nullptr) {
        active = found;
    }
    return marker;
}

namespace {

template <typename Marker>
Marker* Typed(CVisualMarker* marker, bool& active) {
    auto* typed = dynamic_cast<Marker*>(marker);
    if (typed == nullptr) {
        active = false;
    }
    return typed;
}

}  // namespace

CVSpot* CVisualMarkerData::GetVSpot(unsigned id, bool& active) const {
    return Typed<CVSpot>(GetVMarker(VMARKER_SPOT, id, active), active);
}

CVArrow* CVisualMarkerData::GetVArrow(unsigned id, bool& active) const {
    return Typed<CVArrow>(GetVMarker(VMARKER_ARROW, id, active), active);
}

CVBox* CVisualMarkerData::GetVBox(unsigned id, bool& active) const {
    return Typed<CVBox>(GetVMarker(VMARKER_BOX, id, active), active);
}

RESULT CVisualMarkerData::SetFramebufRect(const VEXO::CVexoRect& frame) {
    mFrame = frame;
    mFramed = true;
    return VEXO::RES_OK;
}

bool CVisualMarkerData::Parse(const char* bytes, std::size_t size, std::vector<Parsed>& entries) const {
    if (size < kRecordHdrSize) {
        return false;
    }
    std::uint16_t mark = 0;
    std::memcpy(&mark, bytes, sizeof mark);
    const sysimg::RecordReader in(bytes, size, mark == 0x0100);
    // The header and entry headers are read as this system writes them; longer ones are passed over.
    if (in.Get<std::uint16_t>(2) < kRecordHdrSize || in.Get<std::uint16_t>(4) < kEntryHdrSize) {
        return false;
    }
    std::array<unsigned, kKinds> counts{};
    std::array<std::array<std::uint16_t, kMaxFields>, kKinds> last{};
    for (std::size_t pos = kRecordHdrSize; pos < size;) {
        if (!in.Fits(pos, kEntryHdrSize)) {
            return false;
        }
        const auto field = [&](unsigned offset) { return in.Get<std::uint16_t>(pos + offset); };
        const unsigned entrySize = field(kEntrySize);
        if (entrySize != 0 && (entrySize < kEntryHdrSize || !in.Fits(pos, entrySize))) {
            return false;
        }
        const std::size_t end = entrySize != 0 ? pos + entrySize : size;
        const unsigned kind = field(kEntryKind);
        const bool wanted = kind < kKinds && counts[kind] < mMade[kind] && (field(kEntryRev) >> 8) == 1;
        if (wanted) {
            Parsed entry;
            entry.kind = kind;
            const std::size_t data = pos + kEntryHdrSize;
            const unsigned dataSize = field(kEntryDataSize);
            const unsigned labelSize = field(kEntryLabelSize);
            if (data + dataSize > end || data + dataSize + labelSize > end) {
                return false;
            }
            // A shorter entry keeps the rest of the previous entry of its kind.
            const unsigned fields = std::min<unsigned>(dataSize, kDataSize[kind]) / 2;
            for (unsigned f = 0; f < fields; ++f) {
                last[kind][f] = in.Get<std::uint16_t>(data + 2 * f);
            }
            entry.data = last[kind];
            if (labelSize != 0) {
                entry.hasLabel = true;
                const std::size_t label = data + dataSize;
                const unsigned chars = std::min(labelSize / 4, CMarkerBase::kMaxLabel);
                for (unsigned c = 0; c < chars; ++c) {
                    const auto ch = in.Get<std::uint32_t>(label + 4 * c);
                    if (ch == 0) {
                        break;
                    }
                    if (!IsCharacter(ch)) {
                        return false;
                    }
                    entry.label.push_back(static_cast<wchar_t>(ch));
                }
            }
            if (const unsigned offset = field(kEntryPropOffset); offset != 0) {
                if (offset < kEntryHdrSize || pos + offset > end) {
                    return false;
                }
                for (std::size_t prop = pos + offset; prop < end;) {
                    if (prop + 2 * kPropHdrSize > end) {
                        return false;
                    }
                    const unsigned type = in.Get<std::uint16_t>(prop);
                    const unsigned propSize = in.Get<std::uint16_t>(prop + 2);
                    if (type == kPropColor) {
                        entry.hasColor = true;
                        std::memcpy(entry.color.data(), in.At(prop + kPropHdrSize), entry.color.size());
                    }
                    if (propSize == 0) {
                        break;
                    }
                    if (propSize < kPropHdrSize || prop + propSize > end) {
                        return false;
                    }
                    prop += propSize;
                }
            }
            ++counts[kind];
            entries.push_back(std::move(entry));
        }
        if (entrySize == 0) {
            break;
        }
        pos = end;
    }
    return true;
}

std::unique_ptr<CVisualMarker> CVisualMarkerData::MakeMarker(const Parsed& entry, unsigned id) const {
    CSystemImageContainer* container = GetContainer();
    const SYSIMG_PART_NAME_T part = GetPartName();
    const SYSIMG_TYPE_T type = GetImageType();
    VEXO::CServerResource* folder = KindFolder(entry.kind);
    const auto& d = entry.data;
    // Made at (0, 0) and then placed, so the record's position passes the marker's checks.
    RESULT placed = VEXO::ERR_BAD_DATA;
    std::unique_ptr<CVisualMarker> marker;
    if (entry.kind == VMARKER_SPOT) {
        auto spot = std::make_unique<CVSpot>(folder, container, part, type, id, 0, 0, mFrame);
        placed = spot->SetPos(d[0], d[1]);
        marker = std::move(spot);
    } else if (entry.kind == VMARKER_ARROW) {
        auto arrow =
            std::make_unique<CVArrow>(folder, container, part, type, id, 0, 0, 0, 0, false, false, mFrame);
        placed = arrow->SetPos(d[0], d[1], d[2], d[3], d[4] != 0, d[5] != 0);
        marker = std::move(arrow);
    } else {
        auto box = std::make_unique<CVBox>(folder, container, part, type, id, 0, 0, 0, 0, mFrame);
        placed = box->SetPos(d[0], d[1], d[2], d[3]);
        marker = std::move(box);
    }
    if (placed == VEXO::ERR_OUT_OF_RANGE) {
        return nullptr;
    }
    if (entry.hasLabel) {
        marker->SetLabel(entry.label.c_str());
    }
    if (entry.hasColor) {
        marker->SetColor(entry.color[0], entry.color[1], entry.color[2]);
    }
    marker->SetActive(true);
    return marker;
}

RESULT CVisualMarkerData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT borrowed = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (borrowed != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(kLogLevel, "%s[%p](val=%p, eLockAndNotify=%u): 0x%X", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify,
                                borrowed);
        return borrowed;
    }
    std::vector<Parsed> entries;
    if (bytes == nullptr || size == 0 || (revision >> 8) != 1 || !Parse(bytes, size, entries)) {
        VEXO::SysLogExt::PrintF(kLogLevel, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA",
                                kInsertSignature, static_cast<void*>(this), static_cast<void*>(&value),
                                lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    }
    CMarkerBaseList read;
    CMarkerBase* last = nullptr;
    std::array<unsigned, kKinds> ids{};
    for (const Parsed& entry : entries) {
        std::unique_ptr<CVisualMarker> marker = MakeMarker(entry, ++ids[entry.kind]);
        if (marker != nullptr) {
            last = read.InsertMarker(std::move(marker), last);
        }
    }
    ForEach(mLive.get(), [&](CMarkerBase& live) {
        bool active = false;
        if (const CMarkerBase* found = read.GetMarker(live.FuncType(), live.Id(), active); found != nullptr) {
            live.CopyContent(found);
        } else {
            live.SetActive(false);
        }
    });
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CVisualMarkerData::GetDataBlockInfo(unsigned& revision, unsigned& size, bool& present) const {
    size = 0;
    if (mLive == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    ForEach(mLive.get(), [&](const CMarkerBase& m) {
        if (m.IsActive() && m.FuncType() >= VMARKER_SPOT && m.FuncType() < kKinds) {
            size += kEntryHdrSize + kDataSize[m.FuncType()] + LabelFieldSize(std::wcslen(m.GetLabel())) +
                    2 * kPropHdrSize;
        }
    });
    if (size > 0) {
        size += kRecordHdrSize;
        revision = kRecordRevision;
        present = true;
    }
    return VEXO::RES_OK;
}

namespace {

// Frame and record coordinates: factor f, shifts (dx, dy) and the frame's width and height.
struct RecordArea {
    double f;
    int dx;
    int dy;
    int w;
    int h;

    bool Inside(int x, int y) const { return dx <= x && x < w - dx && dy <= y && y < h - dy; }
    std::uint16_t X(double x) const { return ToRecord(std::trunc((x - dx) / f)); }
    std::uint16_t Y(double y) const { return ToRecord(std::trunc((y - dy) / f)); }
    std::uint16_t Size(double v) const { return ToRecord(std::trunc(v / f)); }
};

// The record data of a marker, false when it lies outside the area.
bool RecordData(const CMarkerBase& m, const RecordArea& a, std::array<std::uint16_t, kMaxFields>& d) {
    if (const auto* spot = dynamic_cast<const CVSpot*>(&m)) {
        unsigned short x = 0;
        unsigned short y = 0;
        spot->GetPos(x, y);
        d = {a.X(x), a.Y(y)};
        return a.Inside(x, y);
    }
    if (const auto* box = dynamic_cast<const CVBox*>(&m)) {
        unsigned short x = 0;
        unsigned short y = 0;
        unsigned short w = 0;
        unsigned short h = 0;
        box->GetPos(x, y, w, h);
        d = {a.X(x), a.Y(y), a.Size(w), a.Size(h)};
        return a.Inside(x, y) && a.Inside(x + w, y + h);
    }
    if (const auto* arrow = dynamic_cast<const CVArrow*>(&m)) {
        unsigned short x1 = 0;
        unsigned short y1 = 0;
        unsigned short x2 = 0;
        unsigned short y2 = 0;
        bool end1 = false;
        bool end2 = false;
        arrow->GetPos(x1, y1, x2, y2, end1, end2);
        const auto cx = [&](int x) { return a.X(std::clamp(x, a.dx, std::max(a.dx, a.w - a.dx))); };
        const auto cy = [&](int y) { return a.Y(std::clamp(y, a.dy, std::max(a.dy, a.h - a.dy))); };
        d = {cx(x1),
             cy(y1),
             cx(x2),
             cy(y2),
             static_cast<std::uint16_t>(end1),
             static_cast<std::uint16_t>(end2)};
        return a.Inside(x1, y1) || a.Inside(x2, y2);
    }
    return false;
}

}  // namespace

RESULT CVisualMarkerData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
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
    out.Put<std::uint16_t>(2, kRecordHdrSize);
    out.Put<std::uint16_t>(4, kEntryHdrSize);
    const RecordArea area{mFactor, mDx, mDy, mFrame.Width(), mFrame.Height()};
    std::size_t pos = kRecordHdrSize;
    std::size_t lastEntry = 0;
    ForEach(mLive.get(), [&](const CMarkerBase& m) {
        std::array<std::uint16_t, kMaxFields> d{};
        if (!m.IsActive() || m.FuncType() < VMARKER_SPOT || m.FuncType() >= kKinds ||
            !RecordData(m, area, d)) {
            return;
        }
        const unsigned kind = m.FuncType();
        const std::size_t chars = std::wcslen(m.GetLabel());
        const unsigned labelSize = LabelFieldSize(chars);
        const unsigned propOffset = kEntryHdrSize + kDataSize[kind] + labelSize;
        const unsigned entrySize = propOffset + 2 * kPropHdrSize;
        out.Put<std::uint16_t>(pos + kEntrySize, static_cast<std::uint16_t>(entrySize));
        out.Put<std::uint16_t>(pos + kEntryRev, kEntryRevision[kind]);
        out.Put<std::uint16_t>(pos + kEntryDataSize, kDataSize[kind]);
        out.Put<std::uint16_t>(pos + kEntryLabelSize, static_cast<std::uint16_t>(labelSize));
        out.Put<std::uint16_t>(pos + kEntryPropOffset, static_cast<std::uint16_t>(propOffset));
        out.Put<std::uint16_t>(pos + kEntryKind, static_cast<std::uint16_t>(kind));
        out.Put<std::uint16_t>(pos + kEntryId, static_cast<std::uint16_t>(m.Id()));
        for (unsigned f = 0; f < kDataSize[kind] / 2; ++f) {
            out.Put<std::uint16_t>(pos + kEntryHdrSize + 2 * f, d[f]);
        }
        for (std::size_t c = 0; c < chars; ++c) {
            out.Put<std::uint32_t>(pos + kEntryHdrSize + kDataSize[kind] + 4 * c,
                                   static_cast<std::uint32_t>(m.GetLabel()[c]));
        }
        const auto& visual = static_cast<const CVisualMarker&>(m);
        unsigned char rgb[3] = {};
        visual.GetColor(rgb[0], rgb[1], rgb[2]);
        out.Put<std::uint16_t>(pos + propOffset, kPropColor);
        out.PutBytes(pos + propOffset + kPropHdrSize, rgb, sizeof rgb);
        lastEntry = pos;
        pos += entrySize;
    });
    if (lastEntry != 0) {
        out.Put<std::uint16_t>(lastEntry + kEntrySize, 0);
    }
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(out.Data(), static_cast<unsigned>(pos), CResourceValue::COPY_OWN, kRecordRevision);
}

RESULT CVisualMarkerData::SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) {
    if (part != SYSIMG_VISUAL_PIXEL_DATA) {
        return VEXO::RES_OK;
    }
    ForEach(mLive.get(), [&](CMarkerBase& m) {
        if (m.IsActive()) {
            m.SetRescaleFactor(factor, dx, dy);
        }
    });
    // A factor the record coordinates cannot be divided by is not kept.
    if (mRescaled && std::isfinite(factor) && factor > 0.0) {
        mFactor = factor;
        mDx = dx;
        mDy = dy;
    }
    return VEXO::RES_OK;
}

RESULT CVisualMarkerData::SetCrop(double zoomX, double zoomY, double panX, double panY) {
    // Without an image frame there is no area to cut from.
    if (!mFramed) {
        return VEXO::RES_OK;
    }
    const double fullW = mFrame.Width();
    const double fullH = mFrame.Height();
    const double h = std::trunc(fullH / zoomY);
    const double top = std::trunc(fullH * panY) + std::trunc((fullH - h) / 2);
    const double w = std::trunc(fullW / zoomX);
    const double left = std::trunc(fullW * panX) + std::trunc((fullW - w) / 2);
    // Also refuses what is not a number.
    if (!(top >= 0 && left >= 0 && top + h <= fullH && left + w <= fullW && w >= 1 && h >= 1)) {
        return VEXO::ERR_BAD_DATA;
    }
    VEXO::CVexoRect crop;
    crop.Set(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w) - 1,
             static_cast<int>(top + h) - 1);
    ForEach(mLive.get(), [&](CMarkerBase& m) {
        if (m.IsActive() && m.SetCrop(crop) == VEXO::ERR_BAD_OFFSET) {
            m.SetActive(false);
        }
    });
    mFrame.Set(0, 0, static_cast<int>(w) - 1, static_cast<int>(h) - 1);
    return VEXO::RES_OK;
}

RESULT CVisualMarkerData::SetRotate(int angle) {
    ForEach(mLive.get(), [&](CMarkerBase& m) {
        if (m.IsActive()) {
            m.SetRotate(angle);
        }
    });
    return VEXO::RES_OK;
}

RESULT CVisualMarkerData::SetFlip(int flip) {
    ForEach(mLive.get(), [&](CMarkerBase& m) {
        if (m.IsActive()) {
            m.SetFlip(flip);
        }
    });
    return VEXO::RES_OK;
}

RESULT CVisualMarkerData::SetInvalid() {
    ForEach(mLive.get(), [](CMarkerBase& m) { m.SetActive(false); });
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CVisualMarkerData::Push() {
    RESULT result = VEXO::RES_OK;
    if (mLive != nullptr) {
        if (mSaved == nullptr) {
            mSaved = std::make_unique<CMarkerBaseList>();
        }
        result = mSaved->SyncActive(mLive.get());
    }
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    }
    VEXO::SysLogExt::ResultF(result, kResultLimit, "< %s[%p](): 0x%X", kPushSignature,
                             static_cast<void*>(this), result);
    return result;
}

RESULT CVisualMarkerData::Pop() {
    if (!IsPushed()) {
        VEXO::SysLogExt::ResultF(VEXO::ERR_WRONG_STATE, kResultLimit, "< %s[%p](): 0x%X", kPopSignature,
                                 static_cast<void*>(this), VEXO::ERR_WRONG_STATE);
        return VEXO::ERR_WRONG_STATE;
    }
    mLive = std::move(mSaved);
    Updated(nullptr);
    VEXO::SysLogExt::ResultF(VEXO::RES_OK, kResultLimit, "< %s[%p](): 0x%X", kPopSignature,
                             static_cast<void*>(this), VEXO::RES_OK);
    return VEXO::RES_OK;
}

CVisualMarkerData* GetMarkerData(CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                 SYSIMG_PART_NAME_T part) {
    if (container == nullptr || (part != SYSIMG_VISUAL_MARKER_DATA && part != SYSIMG_IR_MARKER_DATA)) {
        return nullptr;
    }
    return dynamic_cast<CVisualMarkerData*>(container->GetSystemImagePart(imageType, part));
}
