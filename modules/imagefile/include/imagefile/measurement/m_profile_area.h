#pragma once
// CMProfileArea: what the line and the polyline add to the area shapes: the profile of raw values along
// their walk (and its temperatures on request), the value at a cursor position in it, and the nodes that
// publish them ("valueValid", "valueT", "valueS", "signalArray", "tempArray", "tempValid").

#include <cstdint>
#include <span>
#include <vector>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_polyline_geometry.h>

class CMProfileArea : public CMArea {
public:
    ~CMProfileArea() override;

    // Value at the cursor, the extremes and statistics, the clipped extremes written back into the profile,
    // and with calculation bit 14 the whole profile in Kelvin (the image's object parameters).
    VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override;
    VEXO::RESULT SysimgTypeChanged() override;
    void PassResources(const CMeasureFunc* other) override;
    std::uint16_t GetValidCalcMask() const override = 0;

    std::span<const std::uint16_t> GetSignalArray() const { return mProfile; }
    std::uint32_t GetSignalArraySize() const { return static_cast<std::uint32_t>(mProfile.size()); }
    std::span<const double> GetTempArray() const { return mTempProfile; }
    std::uint32_t GetTempArraySize() const { return static_cast<std::uint32_t>(mTempProfile.size()); }
    // The profile index of the maximum (MFR_MAX) or minimum (MFR_MIN); false for other ids.
    bool GetMxMnAbsPos(MFRidEnum id, std::uint32_t& index) const;

protected:
    // The cursor: an index into the profile.
    virtual std::uint32_t Cursor() const = 0;

    // The default calculation mask (every valid bit but the raw one; value and temperature array always),
    // the maximum (else the isotherm coverage) first, the result states unknown.
    void SetProfileDefaults();
    // Both arrays get n elements: new ones 0, the first min(old, n) kept when keep is set. ERR_OUT_OF_MEMORY
    // leaves both empty.
    VEXO::RESULT ResizeProfile(std::size_t n, bool keep);

    // Starts a walk over pixels into the profile and the thread's table; EndWalk takes it.
    VEXO::ProfileWalk BeginWalk(CBasicImageData* image, const unsigned short* pixels);
    // Marks the end of the samples with 0 when there is room, takes the statistics, and with calculation
    // bit 13 the length (pixelLength times the pitch).
    void EndWalk(const VEXO::ProfileWalk& walk, CBasicImageData* image, VEXO::CMeasureConv* conv,
                 const CMarkerBaseList* functions, double pixelLength);

    // What a line or a polyline adds after its geometry nodes: the definition nodes and, unless embedded, the
    // controls, the value, statistics, profile and dimension results and the minimum rectangle.
    void AddProfileShapeNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref);
    // Creates "valueValid", "valueT", "valueS"; then the arrays and "tempValid".
    void AddValueNodes(VEXO::CServerResource* node);
    void AddArrayNodes(VEXO::CServerResource* node);
    void BindProfileNodes(VEXO::CResource* node);
    // The area part, the indexes and the held nodes of other; the arrays stay.
    void CopyProfileArea(const CMProfileArea& other);

    std::vector<std::uint16_t> mProfile;
    std::vector<double> mTempProfile;
    std::uint32_t mMaxIndex = 0;
    std::uint32_t mMinIndex = 0;

private:
    enum ProfileNode { kValueValid, kValueT, kValueS, kSignalArray, kTempArray, kTempValid, kProfileNodes };
    static constexpr const char* kProfileNames[kProfileNodes] = {"valueValid",  "valueT",    "valueS",
                                                                 "signalArray", "tempArray", "tempValid"};

    void CloseProfileNodes();
    // Replaces the sample at index by the raw value of the clipped power when its state is not valid.
    void WriteClipped(VEXO::CMeasureConv& conv, std::uint32_t index, std::int32_t signal, int state);

    VEXO::CServerResource* mProfileNodes[kProfileNodes] = {};
};
