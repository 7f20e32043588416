// The leaves of the visual markers.

#include <imagefile/system_image/visual_marker_instr.h>

#include <cwchar>
#include <string>

#include <imagefile/measurement/v_arrow.h>
#include <imagefile/measurement/v_box.h>
#include <imagefile/measurement/v_spot.h>
#include <imagefile/system_image/visual_marker_data.h>
#include <vexo/server_resource.h>

#include "sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kKeep = CVisualMarker::kKeep;

}  // namespace

CResVMarkerBase::CResVMarkerBase(const VEXO::CResourcePath& path, const CResourceValue& value,
                                 SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind, unsigned id,
                                 CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                 unsigned attributes)
    : CResSysimgBase(path, value, attributes),
      mPart(part),
      mKind(kind),
      mId(id),
      mContainer(container),
      mImageType(imageType) {}

template <typename Body>
RESULT CResVMarkerBase::WithMarker(bool write, Body&& body) const {
    const SysimgNodeLock lock(mContainer, mImageType, write ? SysimgNodeLock::kWrite : SysimgNodeLock::kRead,
                              true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    CVisualMarkerData* part = GetMarkerData(mContainer, mImageType, mPart);
    bool active = false;
    CVisualMarker* marker = part != nullptr ? part->GetVMarker(mKind, mId, active) : nullptr;
    if (marker == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    return body(*part, *marker);
}

CResVMarkerActive::CResVMarkerActive(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part,
                                     VMARKER_TYPE_T kind, unsigned id, CSystemImageContainer* container,
                                     SYSIMG_TYPE_T imageType)
    : CResVMarkerBase(path, CResourceValue(false), part, kind, id, container, imageType) {}

RESULT CResVMarkerActive::GetImpl(CResourceValue& value) const {
    return WithMarker(
        false, [&](CVisualMarkerData&, CVisualMarker& marker) { return value.Set(marker.IsActive()); });
}

RESULT CResVMarkerActive::SetImpl(CResourceValue& value, bool& changed) {
    if (value.Type() != CResourceValue::RES_VAL_BOOL) {
        return VEXO::ERR_BAD_DATA;
    }
    return WithMarker(true, [&](CVisualMarkerData& part, CVisualMarker& marker) {
        changed = marker.SetActive(value.GetBool());
        if (changed) {
            part.Updated(this);
        }
        return VEXO::RES_OK;
    });
}

CResVMarkerLabel::CResVMarkerLabel(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part,
                                   VMARKER_TYPE_T kind, unsigned id, CSystemImageContainer* container,
                                   SYSIMG_TYPE_T imageType)
    : CResVMarkerBase(path, CResourceValue(L"", CMarkerBase::kMaxLabel, CResourceValue::HINT_NONE), part,
                      kind, id, container, imageType) {}

RESULT CResVMarkerLabel::GetImpl(CResourceValue& value) const {
    return WithMarker(
        false, [&](CVisualMarkerData&, CVisualMarker& marker) { return value.Set(marker.GetLabel()); });
}

RESULT CResVMarkerLabel::SetImpl(CResourceValue& value, bool& changed) {
    if (value.Type() != CResourceValue::RES_VAL_UNICODE) {
        return VEXO::ERR_BAD_DATA;
    }
    return WithMarker(true, [&](CVisualMarkerData& part, CVisualMarker& marker) {
        const std::wstring before = marker.GetLabel();
        marker.SetLabel(value.GetUnicode());
        changed = before != marker.GetLabel();
        if (changed) {
            part.Updated(this);
        }
        return VEXO::RES_OK;
    });
}

CResVMarkerColor::CResVMarkerColor(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part,
                                   VMARKER_TYPE_T kind, TYPE_T channel, unsigned id,
                                   CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResVMarkerBase(path, CResourceValue(0), part, kind, id, container, imageType), mChannel(channel) {}

namespace {

unsigned char Channel(const CVisualMarker& marker, unsigned channel) {
    unsigned char rgb[3] = {};
    marker.GetColor(rgb[0], rgb[1], rgb[2]);
    return rgb[channel];
}

}  // namespace

RESULT CResVMarkerColor::GetImpl(CResourceValue& value) const {
    return WithMarker(false, [&](CVisualMarkerData&, CVisualMarker& marker) {
        return value.Set(static_cast<int>(Channel(marker, mChannel)));
    });
}

RESULT CResVMarkerColor::SetImpl(CResourceValue& value, bool& changed) {
    if (value.Type() != CResourceValue::RES_VAL_INT32) {
        return VEXO::ERR_BAD_DATA;
    }
    return WithMarker(true, [&](CVisualMarkerData& part, CVisualMarker& marker) {
        const unsigned char before = Channel(marker, mChannel);
        unsigned rgb[3] = {kKeep, kKeep, kKeep};
        rgb[mChannel] = static_cast<unsigned>(value.GetInt()) & 0xFFu;
        marker.SetColor(rgb[0], rgb[1], rgb[2]);
        changed = before != Channel(marker, mChannel);
        if (changed) {
            part.Updated(this);
        }
        return VEXO::RES_OK;
    });
}

CResVMarkerPos::CResVMarkerPos(const VEXO::CResourcePath& path, const CResourceValue& value,
                               SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind, unsigned selector, unsigned id,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResVMarkerBase(path, value, part, kind, id, container, imageType), mSelector(selector) {}

RESULT CResVMarkerPos::GetImpl(CResourceValue& value) const {
    return WithMarker(false, [&](CVisualMarkerData&, CVisualMarker& marker) {
        int field = 0;
        if (!Read(marker, field)) {
            return VEXO::ERR_NOT_FOUND;
        }
        return value.Type() == CResourceValue::RES_VAL_BOOL ? value.Set(field != 0) : value.Set(field);
    });
}

RESULT CResVMarkerPos::SetImpl(CResourceValue& value, bool& changed) {
    // The node's own value checks the type and limits first.
    if (const RESULT stored = CResSysimgBase::SetImpl(value, changed); stored != VEXO::RES_OK) {
        return stored;
    }
    const CResourceValue& written = StoredValue();
    const unsigned field = written.Type() == CResourceValue::RES_VAL_BOOL
                               ? (written.GetBool() ? 1u : 0u)
                               : static_cast<unsigned>(written.GetInt());
    return WithMarker(true, [&](CVisualMarkerData& part, CVisualMarker& marker) {
        const RESULT placed = Place(marker, field);
        // Also a refusal counts as a change of the part: the leaf's own value moved.
        part.Updated(this);
        changed = placed == VEXO::RES_OK;
        return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
    });
}

CResVSpotCoord::CResVSpotCoord(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id,
                               TYPE_T coord, int low, int high, CSystemImageContainer* container,
                               SYSIMG_TYPE_T imageType)
    : CResVMarkerPos(path, CResourceValue(low, low, high), part, VMARKER_SPOT, coord, id, container,
                     imageType) {}

bool CResVSpotCoord::Read(const CVisualMarker& marker, int& field) const {
    const auto* spot = dynamic_cast<const CVSpot*>(&marker);
    if (spot == nullptr) {
        return false;
    }
    unsigned short p[2] = {};
    spot->GetPos(p[0], p[1]);
    field = p[mSelector];
    return true;
}

RESULT CResVSpotCoord::Place(CVisualMarker& marker, unsigned field) const {
    auto* spot = dynamic_cast<CVSpot*>(&marker);
    if (spot == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    unsigned p[2] = {kKeep, kKeep};
    p[mSelector] = field;
    return spot->SetPos(p[0], p[1]);
}

CResVArrowCoord::CResVArrowCoord(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id,
                                 TYPE_T coord, int low, int high, CSystemImageContainer* container,
                                 SYSIMG_TYPE_T imageType)
    : CResVMarkerPos(path, CResourceValue(low, low, high), part, VMARKER_ARROW, coord, id, container,
                     imageType) {}

namespace {

// x1, y1, x2, y2, end1, end2 of an arrow.
bool ArrowFields(const CVisualMarker& marker, int (&f)[6]) {
    const auto* arrow = dynamic_cast<const CVArrow*>(&marker);
    if (arrow == nullptr) {
        return false;
    }
    unsigned short p[4] = {};
    bool ends[2] = {};
    arrow->GetPos(p[0], p[1], p[2], p[3], ends[0], ends[1]);
    f[0] = p[0];
    f[1] = p[1];
    f[2] = p[2];
    f[3] = p[3];
    f[4] = ends[0] ? 1 : 0;
    f[5] = ends[1] ? 1 : 0;
    return true;
}

RESULT PlaceArrow(CVisualMarker& marker, unsigned index, unsigned field) {
    auto* arrow = dynamic_cast<CVArrow*>(&marker);
    if (arrow == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    unsigned p[6] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
    p[index] = field;
    return arrow->SetPos(p[0], p[1], p[2], p[3], p[4], p[5]);
}

}  // namespace

bool CResVArrowCoord::Read(const CVisualMarker& marker, int& field) const {
    int f[6] = {};
    if (!ArrowFields(marker, f)) {
        return false;
    }
    field = f[mSelector];
    return true;
}

RESULT CResVArrowCoord::Place(CVisualMarker& marker, unsigned field) const {
    return PlaceArrow(marker, mSelector, field);
}

CResVArrowEnd::CResVArrowEnd(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id,
                             TYPE_T end, CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResVMarkerPos(path, CResourceValue(false), part, VMARKER_ARROW, end, id, container, imageType) {}

bool CResVArrowEnd::Read(const CVisualMarker& marker, int& field) const {
    int f[6] = {};
    if (!ArrowFields(marker, f)) {
        return false;
    }
    field = f[4 + mSelector];
    return true;
}

RESULT CResVArrowEnd::Place(CVisualMarker& marker, unsigned field) const {
    bool before[2] = {};
    int f[6] = {};
    ArrowFields(marker, f);
    before[mSelector] = f[4 + mSelector] != 0;
    const RESULT placed = PlaceArrow(marker, 4 + mSelector, field);
    // SetPos does not report the ends; the leaf does.
    if (placed == VEXO::ERR_NO_CHANGE && before[mSelector] != (field != 0)) {
        return VEXO::RES_OK;
    }
    return placed;
}

CResVBoxCoord::CResVBoxCoord(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id,
                             TYPE_T coord, int low, int high, CSystemImageContainer* container,
                             SYSIMG_TYPE_T imageType)
    : CResVMarkerPos(path, CResourceValue(low, low, high), part, VMARKER_BOX, coord, id, container,
                     imageType) {}

bool CResVBoxCoord::Read(const CVisualMarker& marker, int& field) const {
    const auto* box = dynamic_cast<const CVBox*>(&marker);
    if (box == nullptr) {
        return false;
    }
    unsigned short p[4] = {};
    box->GetPos(p[0], p[1], p[2], p[3]);
    field = p[mSelector];
    return true;
}

RESULT CResVBoxCoord::Place(CVisualMarker& marker, unsigned field) const {
    auto* box = dynamic_cast<CVBox*>(&marker);
    if (box == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    unsigned p[4] = {kKeep, kKeep, kKeep, kKeep};
    p[mSelector] = field;
    return box->SetPos(p[0], p[1], p[2], p[3]);
}

void AddVMarkerLeaves(VEXO::CServerResource* folder, VMARKER_TYPE_T kind, unsigned id,
                      CSystemImageContainer* container, SYSIMG_PART_NAME_T part, SYSIMG_TYPE_T imageType,
                      const VEXO::CVexoRect& frame) {
    if (folder == nullptr) {
        return;
    }
    const auto add = [folder](VEXO::CServerResource* leaf) { VEXO::AddChild(folder, leaf); };
    const int x0 = frame.left;
    const int x1 = frame.right;
    const int y0 = frame.top;
    const int y1 = frame.bottom;
    if (kind == VMARKER_SPOT) {
        add(new CResVSpotCoord("x", part, id, CResVSpotCoord::COORD_X, x0, x1, container, imageType));
        add(new CResVSpotCoord("y", part, id, CResVSpotCoord::COORD_Y, y0, y1, container, imageType));
    } else if (kind == VMARKER_ARROW) {
        add(new CResVArrowCoord("x1", part, id, CResVArrowCoord::COORD_X1, x0, x1, container, imageType));
        add(new CResVArrowCoord("y1", part, id, CResVArrowCoord::COORD_Y1, y0, y1, container, imageType));
        add(new CResVArrowCoord("x2", part, id, CResVArrowCoord::COORD_X2, x0, x1, container, imageType));
        add(new CResVArrowCoord("y2", part, id, CResVArrowCoord::COORD_Y2, y0, y1, container, imageType));
        add(new CResVArrowEnd("end1", part, id, CResVArrowEnd::END_1, container, imageType));
        add(new CResVArrowEnd("end2", part, id, CResVArrowEnd::END_2, container, imageType));
    } else {
        add(new CResVBoxCoord("x", part, id, CResVBoxCoord::COORD_X, x0, x1, container, imageType));
        add(new CResVBoxCoord("y", part, id, CResVBoxCoord::COORD_Y, y0, y1, container, imageType));
        add(new CResVBoxCoord("width", part, id, CResVBoxCoord::COORD_WIDTH, x0, x1, container, imageType));
        add(new CResVBoxCoord("height", part, id, CResVBoxCoord::COORD_HEIGHT, y0, y1, container, imageType));
    }
    add(new CResVMarkerActive("active", part, kind, id, container, imageType));
    add(new CResVMarkerLabel("label", part, kind, id, container, imageType));
    add(new CResVMarkerColor("colorR", part, kind, CResVMarkerColor::COLOR_R, id, container, imageType));
    add(new CResVMarkerColor("colorG", part, kind, CResVMarkerColor::COLOR_G, id, container, imageType));
    add(new CResVMarkerColor("colorB", part, kind, CResVMarkerColor::COLOR_B, id, container, imageType));
}
