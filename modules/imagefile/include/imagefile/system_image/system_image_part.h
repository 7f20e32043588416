#pragma once
// CSystemImagePart: the base of every part of a system image. It knows its slot, its image and container,
// its tree node, the queue its subscriptions report to, a change counter and the pushed and inserted stamps.
// Operations a part class does not implement answer ERR_UNSUPPORTED (0x64060000) and change nothing.
// The field-descriptor machinery (CreateSubtree, CreatePart, PrintData) lives in system_image_part_meta.cpp.

#include <cstdint>

#include <imagefile/records/field_descriptor.h>
#include <vexo/resource.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

#include <imagefile/system_image/system_image_types.h>

struct _exif_data_t;

namespace VEXO {
class CServerResource;
class CResourcePath;
}  // namespace VEXO

class CSystemImage;
class CSystemImageContainer;

class CSystemImagePart {
public:
    // 0: neither locks nor notifies (the caller holds the image's write lock); 1: takes the write lock and
    // notifies the subscribers of the changed nodes.
    enum LOCK_NOTIFY_T : unsigned { LOCK_NOTIFY_NONE = 0, LOCK_NOTIFY_LOCK = 1 };
    // Whether a field node takes the image lock when read or written.
    enum LOCK_SYSIMG_T : unsigned { LOCK_SYSIMG_NONE = 0, LOCK_SYSIMG_LOCK = 1 };
    // Whether the "rawData" node copies the record when read.
    enum FORCE_COPY_T : unsigned { FORCE_COPY_NO = 0, FORCE_COPY_YES = 1 };
    // Level/span source of a latch recalculation: 1 the low and high ends stored in the extra information,
    // anything else derived from level and span.
    enum LATCH_LEVEL_SPAN_T : unsigned { LATCH_LEVEL_SPAN_DERIVE = 0, LATCH_LEVEL_SPAN_STORED = 1 };

    // An indentation level, a printf format and its arguments.
    using Printer = void (*)(unsigned indent, const char* format, ...);
    // The default printer; initially PrintToStdout.
    static Printer mDoPrint;

    CSystemImagePart() = default;
    CSystemImagePart(const CSystemImagePart&) = delete;
    CSystemImagePart& operator=(const CSystemImagePart&) = delete;
    // Clears initialised and closes the part node.
    virtual ~CSystemImagePart();

    virtual VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    virtual VEXO::RESULT Unload();
    virtual VEXO::RESULT Update(VEXO::CResource::SubscrMsg* message, bool active);
    virtual VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify);
    // The record in revision version (0: current).
    virtual VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                          EXTRACT_STATE_T state);
    virtual void* GetDataBlockBasePtr() = 0;
    virtual const void* GetDataBlockBasePtr() const = 0;
    virtual unsigned GetDataBlockSize() const = 0;
    virtual VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state);
    virtual VEXO::RESULT InsertEXIF(VEXO::CResourceValue& exif);
    virtual VEXO::RESULT SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy);
    virtual VEXO::RESULT SetCrop(double fx, double fy, int ox, int oy);
    virtual VEXO::RESULT SetCrop(double fx, double fy, double ox, double oy);
    virtual VEXO::RESULT SetRotate(int angle);
    virtual VEXO::RESULT SetFlip(int flip);
    virtual VEXO::RESULT RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T source,
                                         LOCK_NOTIFY_T lockAndNotify);
    virtual VEXO::RESULT SetInvalid();
    virtual VEXO::RESULT Push();
    virtual VEXO::RESULT Pop();
    virtual VEXO::RESULT Lock();
    virtual VEXO::RESULT Unlock();
    virtual VEXO::RESULT ResetPushed();
    virtual unsigned GetNumMsgParams() const { return 0; }
    virtual VEXO::RESULT SysimgTypeChanged() { return VEXO::RES_OK; }
    virtual VEXO::RESULT PrintData(unsigned indent, Printer printer);
    virtual VEXO::RESULT PrintData(unsigned indent, char* record, const SI_STRUCT_METADATA_T* table,
                                   Printer printer);

    bool IsInitialized() const { return mInitialized; }
    SYSIMG_PART_NAME_T GetPartName() const { return mPartName; }
    unsigned GetChangeCounter() const { return mChangeCounter; }
    void UpdatePushCount();
    // Back to never pushed.
    void ClearPushCount() { mDistrCountPushed = 0; }
    void UpdateInsertCount();
    bool IsPushed() const;
    unsigned GetDistrCountPushed() const { return mDistrCountPushed; }
    bool IsInserted() const;
    unsigned GetDistrCountInserted() const { return mDistrCountInserted; }
    // Marks the part changed; node is the node that changed (may be null).
    void Updated(VEXO::CResource* node);
    void SetFirstMsgParam(unsigned first) { mFirstMsgParam = first; }
    unsigned GetFirstMsgParam() const { return mFirstMsgParam; }
    VEXO::RESULT Subscribe(VEXO::CResource* node, unsigned message);
    VEXO::RESULT Subscribe(const VEXO::CResourcePath& path, unsigned message);
    VEXO::RESULT Unsubscribe(VEXO::CResource* node, unsigned message);
    VEXO::RESULT Unsubscribe(const VEXO::CResourcePath& path, unsigned message);
    // Opens node when it is not null.
    static void CheckedOpen(VEXO::CResource* node);

    // A subtree node named name under the part node with one node per field of table, whose fields start
    // at offset in the data block. *subtree receives the subtree node, left open for the caller.
    VEXO::RESULT CreateSubtree(unsigned offset, LOCK_SYSIMG_T lock, const char* name,
                               const SI_STRUCT_METADATA_T* table, VEXO::CServerResource** subtree);
    // The status nodes "rawData", "modCount", "isPushed", "distrPushed", "resetPushed", "isInserted",
    // "distrInserted" under the part node.
    VEXO::RESULT CreatePart(LOCK_NOTIFY_T lockAndNotify, FORCE_COPY_T forceCopy);
    template <typename T>
    VEXO::RESULT PrintDataTyped(T selector, unsigned indent, const char* format, const char* label,
                                char* field, const SI_STRUCT_METADATA_T& entry, Printer printer);

    CSystemImage* GetSystemImage() const { return mImage; }
    CSystemImageContainer* GetContainer() const { return mContainer; }
    SYSIMG_TYPE_T GetImageType() const { return mImageType; }
    VEXO::CServerResource* GetPartNode() const { return mPartNode; }

protected:
    bool mTraceConversions = false;
    unsigned mQueueIdOfPart = 0;

private:
    unsigned MessageNumber(unsigned message) const;
    VEXO::RESULT OpenForSubscription(const VEXO::CResourcePath& path, VEXO::CResource** node);

    SYSIMG_PART_NAME_T mPartName = SYSIMG_PART_NAME_T{};
    unsigned mChangeCounter = 0;
    unsigned mFirstMsgParam = 0;
    unsigned mDistrCountPushed = 0;
    unsigned mDistrCountInserted = 0;
    CSystemImage* mImage = nullptr;
    CSystemImageContainer* mContainer = nullptr;
    SYSIMG_TYPE_T mImageType = SYSIMG_TYPE_T{};
    VEXO::CServerResource* mPartNode = nullptr;
    bool mInitialized = false;
};

// Tabs for the indentation, then the line, to standard output.
void PrintToStdout(unsigned indent, const char* format, ...);
