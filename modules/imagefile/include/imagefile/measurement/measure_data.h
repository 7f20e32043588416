#pragma once
// CMeasureData (slot 3): the measurement functions of one image. Init makes every function the image can
// ever hold (the counts per type are process-wide, from the stand-alone set-up or the camera's
// capabilities), each below a folder node per type; from then on the set is fixed and only the functions'
// content and activity change. The part is the functions' record (IMeasureRecord): the tree nodes and the
// shapes find a function, the reference and the frame through it. It moves the functions with the image
// (crop, rotate, flip, rescale), keeps a pushed copy, and holds the measurement grid.
//
// The measurement record is built from the active functions (measure_record_write.cpp) and read into the
// existing functions (measure_record_read.cpp); a record that does not hold together is refused whole.
//
// No lock of its own: callers hold the image's lock. The process-wide settings are written during set-up,
// before images are used.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/radiometry/temperature.h>
#include <imagefile/system_image/system_image_part.h>
#include <imagefile/vexo_rect.h>

namespace VEXO {
class CResourcePath;
class CSystemCapability;
struct ColorizerIsotherm;
}  // namespace VEXO

class CMeasureFunc;
class CMSpot;
class CMBox;
class CMCircle;
class CMEllipse;
class CMLine;
class CMPolyLine;
class CMIsotherm;
class CMRef;
class CMDiff;
class CMScript;

class CMeasureData : public CSystemImagePart, public IMeasureRecord {
public:
    // Function and record types 0 to 13.
    static constexpr unsigned kTypeCount = 14;
    // Isotherms the colouriser asks for: 1 to this.
    static constexpr unsigned kMaxColorizerIsotherms = 14;

    // measureSet: a part of the measurement sets, which passes itself to its functions as their record.
    explicit CMeasureData(bool measureSet = false);
    ~CMeasureData() override;

    // The part's life (Init: measure_data_init.cpp).
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // Reads a record into the functions: ERR_BAD_DATA (nothing changed) for a record of another major
    // version or one whose offsets, sizes or counts reach outside it; 0 for an empty one (nothing changed).
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    // The record of list (the part's own list: the data sizes come from its functions); ERR_NOT_FOUND when
    // no function is written.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, CMarkerBaseList* list, unsigned unused);
    // The size ExtractDataBlock writes; version and hasData are set only for a size above 0. ERR_BAD_DATA for
    // a null list.
    VEXO::RESULT GetDataBlockInfo(CMarkerBaseList* list, unsigned& version, unsigned& size, bool& hasData);
    // Bytes of a function's type-dependent data; 0 for a missing polyline, script or isotherm.
    unsigned GetMFuncDataSize(unsigned type, unsigned id) const;
    // The record of the current functions as text (measure_data_dump.cpp); null printer: mDoPrint.
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;
    // Prints through mDoPrint while the print switch is on.
    void OptionalPrint(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetPrintSwitch(bool on) { mTraceConversions = on; }
    // The record is always built from the functions: no bytes of its own.
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }

    // Whole-image operations (measure_data_transform.cpp).
    VEXO::RESULT SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) override;
    using CSystemImagePart::SetCrop;
    // Zoom and pan of the window; ERR_BAD_DATA (nothing changed) for a window outside the frame. Functions
    // that leave the window are deactivated.
    VEXO::RESULT SetCrop(double zoomX, double zoomY, double panX, double panY) override;
    // ERR_UNSUPPORTED for an angle other than 90 or -90 (the functions are turned all the same).
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T source,
                                 LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    // ERR_WRONG_STATE without a pending push.
    VEXO::RESULT Pop() override;
    VEXO::RESULT SysimgTypeChanged() override;
    // The grid of the copy of this part's node at prefix + its path; missing nodes are skipped.
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix);

    // The part's content (its functions, reference, smallest radius, frame and grid), to come back to: a
    // caller that reuses one image for many inputs starts each from the same part. The functions' copies keep
    // open references on their nodes, so a snapshot goes before its part.
    struct Snapshot {
        CMarkerBaseList funcs;
        std::uint16_t minMeasRadius = 0;
        MFUNC_TYPE_T refType = MFUNC_NONE;
        unsigned refId = 0;
        VEXO::CTemperature refDelta{0.0};
        VEXO::CVexoRect framebuf;
        std::uint16_t gridCols = 0;
        std::uint16_t gridRows = 0;
        std::vector<std::uint8_t> gridMask;
        bool gridValid = false;
        std::vector<std::uint8_t> gridMap;
    };
    VEXO::RESULT TakeSnapshot(Snapshot& snapshot) const;
    // Every function takes its snapshot's content in place (its object and nodes stay); ERR_UNINITIALIZED
    // before Init.
    VEXO::RESULT RestoreSnapshot(const Snapshot& snapshot);

    // IMeasureRecord.
    void GetReferenceFunc(MFUNC_TYPE_T& type, unsigned& id) const override;
    VEXO::RESULT SetReferenceFunc(MFUNC_TYPE_T type, unsigned id) override;
    // 0 K while no reference function is set.
    VEXO::CTemperature GetReferenceTempDelta() const override;
    VEXO::RESULT SetReferenceTempDelta(const VEXO::CTemperature& delta) override;
    VEXO::CVexoRect GetFramebufRect() const override { return mFramebuf; }
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override;
    CMarkerBaseList* GetMFuncList() override { return mFuncs.get(); }
    void MarkUpdated() override { Updated(nullptr); }
    std::span<const std::uint8_t> GetGridMap() const override;
    bool GetUseEllipse() const override { return UseEllipse(); }

    // Finding functions. Ids outside 1 to the type's count are never looked up. active receives the
    // function's flag on a hit.
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id, bool& active) const;
    const CMarkerBaseList* GetMFuncList() const { return mFuncs.get(); }
    CMSpot* GetMSpot(unsigned id, bool& active) const;
    CMBox* GetMBox(unsigned id, bool& active) const;
    // active is written for any type-3 function, also an ellipse (the answer is then null).
    CMCircle* GetMCircle(unsigned id, bool& active) const;
    // active is written only for an ellipse.
    CMEllipse* GetMEllipse(unsigned id, bool& active) const;
    CMLine* GetMLine(unsigned id, bool& active) const;
    CMIsotherm* GetMIsotherm(unsigned id, bool& active) const;
    CMRef* GetMRef(unsigned id, bool& active) const;
    CMDiff* GetMDiff(unsigned id, bool& active) const;
    CMPolyLine* GetMPolyLine(unsigned id, bool& active) const;
    CMScript* GetMScript(unsigned id, bool& active) const;
    // Isotherm number as the colouriser takes it; false when there is none.
    bool GetColorizerIsotherm(unsigned number, VEXO::ColorizerIsotherm& out) const;
    // The union of the functions' smallest calculation rectangles.
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const;
    // The record revision of a function (isotherms by their colour mode; 0 for a missing isotherm).
    unsigned GetMFuncRev(unsigned type, unsigned id) const;
    VEXO::RESULT SetMFROverride(MFR_RES_STATE_T state);

    // Image-wide settings.
    std::uint16_t GetMinMeasRadius() const { return mMinMeasRadius; }
    VEXO::RESULT SetFramebufRect(const VEXO::CVexoRect& rect);
    // The frame becomes the image's size as its basic data's geometry gives it (empty for no size). Called
    // when the image is refilled from a file; the functions keep their places.
    void TakeFramebufFromImage();
    bool IsMeasureSet() const { return mMeasureSet; }

    // Grid (measure_data_grid.cpp).
    void GetGridDim(std::uint16_t& cols, std::uint16_t& rows) const;
    VEXO::RESULT SetGridDim(std::uint16_t cols, std::uint16_t rows);
    bool CheckGridValid();
    bool GridValid() const { return mGridValid; }
    const std::vector<std::uint8_t>& GetGridMask() const { return mGridMask; }
    // ERR_BAD_DATA (nothing changed) for no bytes; the map's failure otherwise.
    VEXO::RESULT SetGridMask(const std::uint8_t* mask, std::uint16_t length);
    // ERR_BAD_DATA for a mask too short for the grid, no columns or rows, or more of them than the image has
    // pixels across or down.
    VEXO::RESULT CreateGridMap();
    bool GetGridMaskVal(std::uint16_t col, std::uint16_t row) const;

    // Process-wide settings. Counts only grow; a type above 13 is ignored.
    static void SetMFuncCount(MFUNC_TYPE_T type, std::uint16_t count);
    static std::uint16_t GetMFuncCount(unsigned type);
    // Whether a record may hold count functions of type: never more than a part makes (the cursor count
    // follows the line and polyline counts).
    static bool AcceptsCount(unsigned type, unsigned count);
    static void SetUseEllipse(bool use) { sUseEllipse = use; }
    static bool UseEllipse() { return sUseEllipse; }
    static void SetDefaultCalcMask(std::uint16_t mask) { sDefCalcMask = mask; }
    static std::uint16_t GetDefaultCalcMask() { return sDefCalcMask; }
    static void SetAllowedIsoTypes(unsigned mask) { sAllowedIsoTypes = mask; }
    static unsigned GetAllowedIsoTypes() { return sAllowedIsoTypes; }
    // Back to the settings at load (a process that sets up anew; tests).
    static void ResetProcessSettings();
    // Reads the counts and options of the types whose count is still 0 from the capabilities.
    static void ApplyCapabilities(const VEXO::CSystemCapability& caps);

    // Record layout tables by type.
    static unsigned RecordRevision(unsigned type);
    static unsigned RecordDataSize(unsigned type);
    static constexpr unsigned kFuncHeaderSize = 36;
    static constexpr unsigned kRecordHeaderSize = 12;

private:
    template <typename T>
    T* Find(MFUNC_TYPE_T type, unsigned id, bool& active) const;
    // Init's steps (measure_data_init.cpp).
    void AddConfigEntries();
    void MakeFunctions();
    VEXO::CServerResource* MakeTypeNode(const char* name, unsigned attributes);
    void AddFunction(std::unique_ptr<CMeasureFunc> func, const char* calcMaskCap);
    // Applies the validity rule; a valid grid gets its map.
    VEXO::RESULT ApplyGridRule();
    VEXO::CVexoRect ImageRect() const;
    // Calls op with every function of the list (only the active ones with activeOnly).
    template <typename Op>
    void ForEachFunc(Op op, bool activeOnly) const {
        for (CMarkerBase* marker = mFuncs != nullptr ? mFuncs->GetMarkerList() : nullptr; marker != nullptr;
             marker = marker->GetNext()) {
            if (CMeasureFunc* func = AsFunc(marker); func != nullptr && (!activeOnly || marker->IsActive())) {
                op(*func);
            }
        }
    }
    static CMeasureFunc* AsFunc(CMarkerBase* marker);

    std::unique_ptr<CMarkerBaseList> mFuncs;
    std::uint16_t mMinMeasRadius = 0;
    MFUNC_TYPE_T mRefType = MFUNC_NONE;
    unsigned mRefId = 0;
    VEXO::CTemperature mRefDelta{0.0};
    VEXO::CVexoRect mFramebuf;
    std::unique_ptr<CMarkerBaseList> mPushed;
    std::uint16_t mPushedRadius = 0;
    MFUNC_TYPE_T mPushedRefType = MFUNC_NONE;
    unsigned mPushedRefId = 0;
    VEXO::CTemperature mPushedRefDelta{0.0};
    std::uint16_t mGridCols = 0;
    std::uint16_t mGridRows = 0;
    std::vector<std::uint8_t> mGridMask;
    bool mGridValid = false;
    std::vector<std::uint8_t> mGridMap;
    // Function-type nodes this part made, each held open.
    std::vector<VEXO::CServerResource*> mTypeNodes;
    bool mMeasureSet = false;

    static std::array<std::atomic<std::uint16_t>, kTypeCount> sNumFun;
    static std::atomic<bool> sUseEllipse;
    static std::atomic<std::uint16_t> sDefCalcMask;
    static std::atomic<unsigned> sAllowedIsoTypes;
    static std::atomic<bool> sRunAddConfig;
};
