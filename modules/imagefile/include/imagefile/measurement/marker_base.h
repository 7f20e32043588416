#pragma once
// CMarkerBase: the root of everything placed on an image and kept in a part (measurement functions and their
// results, alarms, visual markers): identity (type and id), owner, label, active flag and the link of the
// list that holds it. CMarkerBaseList: a part's owning, ordered list of markers; SyncActive brings it into
// line with another list while keeping the marker objects (and with them their tree nodes) both hold.
//
// Markers and lists have no lock: every caller holds the lock of the image that owns the part.

#include <memory>

#include <vexo/result_codes.h>

namespace VEXO {
class CResourcePath;
class CVexoRect;
}  // namespace VEXO

class CMarkerBase {
public:
    // Characters of a label, without its terminating zero.
    static constexpr unsigned kMaxLabel = 32;

    CMarkerBase() = default;
    CMarkerBase(const CMarkerBase&) = delete;
    CMarkerBase& operator=(const CMarkerBase&) = delete;
    virtual ~CMarkerBase() = default;

    // Virtual operations in slot order.
    // True when the flag changed.
    virtual bool SetActive(bool active);
    // True for a marker with the same type and id.
    virtual bool IsSameDef(const CMarkerBase* other) const;
    // Takes other's whole content except the list link; other is of the same concrete class.
    virtual void CopyContent(const CMarkerBase* other) = 0;
    // The geometry operations, the reload from a mirror subtree and the image-type change answer
    // ERR_UNSUPPORTED unless a marker has a position, tree settings or type-bound nodes.
    virtual VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy);
    virtual VEXO::RESULT SetCrop(const VEXO::CVexoRect& crop);
    virtual VEXO::RESULT SetRotate(int rotate);
    virtual VEXO::RESULT SetFlip(int flip);
    virtual VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix);
    virtual VEXO::RESULT SysimgTypeChanged();
    // A new marker of the same concrete class with the same content, not linked into any list.
    virtual std::unique_ptr<CMarkerBase> AllocCopy() const = 0;

    unsigned FuncType() const { return mType; }
    unsigned Id() const { return mId; }
    bool IsActive() const { return mActive; }

    CMarkerBase* GetNext() const { return mNext; }
    void SetNext(CMarkerBase* next) { mNext = next; }

    void GetOwnerFunc(unsigned& type, unsigned& id) const {
        type = mOwnerType;
        id = mOwnerId;
    }
    // A zero argument keeps its field; true when either field changed.
    bool SetOwnerFunc(unsigned type, unsigned id);

    // kMaxLabel + 1 wide characters, always terminated.
    wchar_t* GetLabel() { return mLabel; }
    const wchar_t* GetLabel() const { return mLabel; }
    // Keeps the first kMaxLabel characters (null: the empty label); answers 0.
    VEXO::RESULT SetLabel(const wchar_t* label);
    // Labels the marker with its id in decimal, at most digits characters (the leading ones).
    void SetIdLabel(unsigned digits);

protected:
    void SetIdentity(unsigned type, unsigned id) {
        mType = type;
        mId = id;
    }
    // Identity, owner, label and active flag of other; the list link stays.
    void CopyMarker(const CMarkerBase& other);

private:
    unsigned mType = 0;
    unsigned mId = 0;
    unsigned mOwnerType = 0;
    unsigned mOwnerId = 0;
    wchar_t mLabel[kMaxLabel + 1] = {};
    bool mActive = false;
    CMarkerBase* mNext = nullptr;
};

// AllocCopy of a marker class with a default constructor: a new Marker holding source's content.
template <class Marker>
std::unique_ptr<CMarkerBase> CopyOfMarker(const Marker& source) {
    auto copy = std::make_unique<Marker>();
    copy->CopyContent(&source);
    return copy;
}

class CMarkerBaseList {
public:
    // One difference between two lists (GetNextDiff reports none).
    enum ChangeType { CHANGE_ADDED, CHANGE_REMOVED, CHANGE_CHANGED };

    CMarkerBaseList() = default;
    CMarkerBaseList(const CMarkerBaseList&) = delete;
    CMarkerBaseList& operator=(const CMarkerBaseList&) = delete;
    // Deletes the markers from the head on.
    ~CMarkerBaseList();

    CMarkerBase* GetMarkerList() const { return mHead; }
    // The marker behind marker; with null the head, or with last the last marker (null when empty).
    CMarkerBase* GetNextMarker(const CMarkerBase* marker, bool last = false) const;
    // The first marker of that type and id behind after (from the head when after is null or not in this
    // list); active takes its flag on a hit and stays as it was otherwise.
    CMarkerBase* GetMarker(unsigned type, unsigned id, bool& active,
                           const CMarkerBase* after = nullptr) const;
    // Links the marker behind after, else at the head (atHead or an empty list), else at the end; the list
    // owns it from then on. An after that is not in this list counts as null. Answers the marker (null for
    // null).
    CMarkerBase* InsertMarker(std::unique_ptr<CMarkerBase> marker, CMarkerBase* after = nullptr,
                              bool atHead = false);
    // Unlinks the marker and hands it back with its link cleared; null (list unchanged) when it is not here.
    std::unique_ptr<CMarkerBase> RemoveMarker(CMarkerBase* marker);
    // Makes this list hold source's markers in source's order and with source's content: markers both hold
    // keep their objects, those only this list holds are deleted, those only source holds are copied in with
    // AllocCopy. Source is not changed. ERR_BAD_POINTER for a null source, else 0.
    VEXO::RESULT SyncActive(const CMarkerBaseList* source);
    // Answers 0 (no further difference) and writes none of the out-parameters.
    VEXO::RESULT GetNextDiff(const CMarkerBaseList* other, CMarkerBase** mine, CMarkerBase** theirs,
                             ChangeType& change) const;

private:
    bool Contains(const CMarkerBase* marker) const;
    // Unlinks and deletes the markers from first up to (not including) end; prev is first's predecessor.
    void DeleteRange(CMarkerBase* prev, CMarkerBase* first, const CMarkerBase* end);

    CMarkerBase* mHead = nullptr;
};
