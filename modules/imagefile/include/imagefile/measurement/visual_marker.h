#pragma once
// CVisualMarker: the base of the plain annotations a user places on an image (spot, arrow, box), each with
// a label and a colour and no measurement. Coordinates are pixel positions within the frame given at
// creation; only their upper bounds are checked (the frame's right for x values, its bottom for y values),
// the unsigned 16-bit fields keep them from going below 0. Every position that reaches a marker, from a
// setter, a file or a transform, passes the same checks.
//
// Markers have no lock: callers hold the lock of the image that owns the part.

#include <cstdint>
#include <memory>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/system_image/system_image_types.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
}  // namespace VEXO

class CSystemImageContainer;

// The kind of a visual marker, kept as its marker type.
enum VMARKER_TYPE_T : unsigned { VMARKER_SPOT = 1, VMARKER_ARROW = 2, VMARKER_BOX = 3 };

class CVisualMarker : public CMarkerBase {
public:
    // Keeps a coordinate, colour channel or end flag in SetPos and SetColor.
    static constexpr unsigned kKeep = 100000;
    // Characters of the label a marker gets from its id.
    static constexpr unsigned kMaxIdLabel = 9;

    // Closes the folder node.
    ~CVisualMarker() override;

    // The common set-up of every marker: inactive, unlinked, kind, id and frame stored, labelled with its id
    // and black. With a kind folder (*folder not null) the marker takes the child named by its id: an
    // existing one is opened and *folder becomes null (it has its leaves already); a missing one is made and
    // *folder becomes it, for the caller to add the leaves. Answers the failure of adding a new folder.
    VEXO::RESULT InitFunc(VMARKER_TYPE_T kind, VEXO::CServerResource** folder,
                          CSystemImageContainer* container, SYSIMG_PART_NAME_T part, SYSIMG_TYPE_T imageType,
                          unsigned id, const VEXO::CVexoRect& frame);

    // Each channel that is not kKeep takes the low 8 bits of its argument; answers 0.
    VEXO::RESULT SetColor(unsigned red, unsigned green, unsigned blue);
    void GetColor(unsigned char& red, unsigned char& green, unsigned char& blue) const;

    VEXO::CServerResource* GetFolder() const { return mFolder; }
    const VEXO::CVexoRect& GetFrame() const { return mFrame; }

protected:
    CVisualMarker() = default;

    // The base part of CopyContent: identity, owner, label, active flag, colour and frame of other, and a
    // reference of this marker's own on other's folder.
    void CopyVisual(const CVisualMarker& other);

    // What AllocCopy answers: a default Marker filled by CopyContent from marker.
    template <typename Marker>
    static std::unique_ptr<CMarkerBase> CopyOf(const Marker& marker) {
        auto copy = std::make_unique<Marker>();
        copy->CopyContent(&marker);
        return copy;
    }

    // The largest x (y) a position may reach: the frame's right (bottom) coordinate, at most 0xFFFF.
    double XLimit() const;
    double YLimit() const;
    // True for a value in 0..limit (false for NaN).
    static bool Fits(double value, double limit) { return value >= 0.0 && value <= limit; }
    // Notes one handled coordinate in a SetPos answer (which starts as ERR_NO_CHANGE): the first refusal
    // stays the answer, so a later success never hides it.
    static void NoteStep(VEXO::RESULT& answer, bool accepted);
    // One point coordinate of SetPos: skipped for kKeep and for the current value, else stored when it is
    // at most limit.
    static void PlaceCoord(unsigned value, std::uint16_t& field, double limit, VEXO::RESULT& answer);
    // trunc(value * factor + shift), the rescaled point coordinate.
    static double ScaleCoord(std::uint16_t value, double factor, int shift);

private:
    VEXO::CServerResource* mFolder = nullptr;
    std::uint8_t mRed = 0;
    std::uint8_t mGreen = 0;
    std::uint8_t mBlue = 0;
    VEXO::CVexoRect mFrame;
};
