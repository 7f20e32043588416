#pragma once
// The leaves of a visual marker's folder ("visualMarkers.spot.2.x", "irMarkers.arrow.1.end2", ...). A leaf
// keeps no pointer to its marker: every access finds the marker part of its image and the marker by kind and
// id, under the image's read lock for a read and its write lock for a write, so a leaf whose marker is gone
// answers ERR_NOT_FOUND. Writes mark the part changed with the leaf as cause; refusals answer their codes
// (ERR_OUT_OF_RANGE from the node's limits or the marker's SetPos), a marker's "no change" answers 0 and
// tells the tree nothing changed.

#include <imagefile/measurement/visual_marker.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/vexo_rect.h>

class CVisualMarkerData;

class CResVMarkerBase : public CResSysimgBase {
public:
    // Get and set for all, persistent, subscribable, notify parent; the tree locks the node.
    static constexpr unsigned kAttributes = 0x45333;

    CResVMarkerBase(const VEXO::CResourcePath& path, const VEXO::CResourceValue& value,
                    SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind, unsigned id,
                    CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                    unsigned attributes = kAttributes);

protected:
    // Under the image lock of that side (0 read, 1 write): finds the part and the marker afresh and answers
    // body(part, marker); ERR_NOT_FOUND without the marker, the lock's failure without the lock.
    template <typename Body>
    VEXO::RESULT WithMarker(bool write, Body&& body) const;

    SYSIMG_PART_NAME_T mPart;
    VMARKER_TYPE_T mKind;
    unsigned mId;
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

class CResVMarkerActive : public CResVMarkerBase {
public:
    CResVMarkerActive(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind,
                      unsigned id, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;
};

class CResVMarkerLabel : public CResVMarkerBase {
public:
    CResVMarkerLabel(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind,
                     unsigned id, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    // Keeps the first 32 characters; ERR_BAD_DATA for a value that is no wide text.
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;
};

class CResVMarkerColor : public CResVMarkerBase {
public:
    enum TYPE_T { COLOR_R = 0, COLOR_G = 1, COLOR_B = 2 };
    CResVMarkerColor(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind,
                     TYPE_T channel, unsigned id, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    // The channel takes the value's low 8 bits.
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    TYPE_T mChannel;
};

// A coordinate or end flag: the written value is first stored into the node (its type and limits checked),
// then handed to the marker's SetPos with every other argument kept.
class CResVMarkerPos : public CResVMarkerBase {
public:
    CResVMarkerPos(const VEXO::CResourcePath& path, const VEXO::CResourceValue& value,
                   SYSIMG_PART_NAME_T part, VMARKER_TYPE_T kind, unsigned selector, unsigned id,
                   CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

protected:
    // The marker's field of the selector; false when the marker is not of the node's kind.
    virtual bool Read(const CVisualMarker& marker, int& field) const = 0;
    // The marker's SetPos with the selector's argument set to field.
    virtual VEXO::RESULT Place(CVisualMarker& marker, unsigned field) const = 0;

    unsigned mSelector;
};

class CResVSpotCoord : public CResVMarkerPos {
public:
    enum TYPE_T { COORD_X = 0, COORD_Y = 1 };
    CResVSpotCoord(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id, TYPE_T coord,
                   int low, int high, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Read(const CVisualMarker& marker, int& field) const override;
    VEXO::RESULT Place(CVisualMarker& marker, unsigned field) const override;
};

class CResVArrowCoord : public CResVMarkerPos {
public:
    enum TYPE_T { COORD_X1 = 0, COORD_Y1 = 1, COORD_X2 = 2, COORD_Y2 = 3 };
    CResVArrowCoord(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id, TYPE_T coord,
                    int low, int high, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Read(const CVisualMarker& marker, int& field) const override;
    VEXO::RESULT Place(CVisualMarker& marker, unsigned field) const override;
};

class CResVArrowEnd : public CResVMarkerPos {
public:
    enum TYPE_T { END_1 = 0, END_2 = 1 };
    CResVArrowEnd(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id, TYPE_T end,
                  CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Read(const CVisualMarker& marker, int& field) const override;
    VEXO::RESULT Place(CVisualMarker& marker, unsigned field) const override;
};

class CResVBoxCoord : public CResVMarkerPos {
public:
    enum TYPE_T { COORD_X = 0, COORD_Y = 1, COORD_WIDTH = 2, COORD_HEIGHT = 3 };
    CResVBoxCoord(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T part, unsigned id, TYPE_T coord,
                  int low, int high, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Read(const CVisualMarker& marker, int& field) const override;
    VEXO::RESULT Place(CVisualMarker& marker, unsigned field) const override;
};

// Adds the leaves of a marker of that kind to its new folder, in the order the kind lists them: the
// coordinates and ends (ranged by the frame: x values and widths over its columns, y values and heights over
// its rows), then "active", "label", "colorR", "colorG", "colorB".
void AddVMarkerLeaves(VEXO::CServerResource* folder, VMARKER_TYPE_T kind, unsigned id,
                      CSystemImageContainer* container, SYSIMG_PART_NAME_T part, SYSIMG_TYPE_T imageType,
                      const VEXO::CVexoRect& frame);
