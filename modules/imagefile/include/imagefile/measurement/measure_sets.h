#pragma once
// CMeasureSets (slot 25, part node "measureSets"): named sets of measurement functions, each a CMeasureData
// of its own in set mode. A set is saved from the image's active functions, loaded back into them, or
// taken from the reference image; the copies travel as measurement records, so a set holds exactly what an
// image file would. The part keeps no record of its own in the file.
//
// On the tree a set is a child of "sets": creating the child makes the set, deleting it drops the set; the
// copies run when a set name is written to "copyToActive", "copyFromActive" or "copyFromRef". The sets the
// registry tree holds below the same path as "sets" are made again when the part initialises, which is how
// sets outlive the image.
//
// Names are not unique: lookups take the newest set of that name. No lock of its own: the callers hold the
// image, except CopyToActive with LOCK_NOTIFY_LOCK, which takes the write lock itself and notifies after
// releasing it.

#include <memory>

#include <vexo/resource_path.h>

#include <imagefile/system_image/system_image_part.h>

class CMeasureData;
class CResMeasureSets;

class CMeasureSets final : public CSystemImagePart {
public:
    CMeasureSets();
    ~CMeasureSets() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    // Takes the "sets" node off the tree; the sets themselves go with their child nodes or the part.
    VEXO::RESULT Unload() override;
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }

    // A new set of that name, its functions below node (may be null); the answer is its Init's.
    VEXO::RESULT CreateSet(const VEXO::CResourcePath& name, VEXO::CServerResource* node);
    // ERR_NOT_FOUND without a set of that name.
    VEXO::RESULT DeleteSet(const VEXO::CResourcePath& name);
    // The newest set of that name, or null.
    CMeasureData* GetMeasureInstance(const VEXO::CResourcePath& name) const;
    // Loads the set into the current image's functions; an empty set deactivates them all. ERR_NOT_FOUND
    // without a set of that name; the record writer's or reader's failure otherwise.
    VEXO::RESULT CopyToActive(const VEXO::CResourcePath& name, LOCK_NOTIFY_T lockAndNotify);
    // Saves the current image's functions into the set; 0 and nothing changed without a set of that name.
    VEXO::RESULT CopyFromActive(const VEXO::CResourcePath& name);
    // The same from the reference image.
    VEXO::RESULT CopyFromRef(const VEXO::CResourcePath& name);

private:
    struct Entry;
    Entry* Find(const VEXO::CResourcePath& name) const;
    VEXO::RESULT CopyFrom(CMeasureData* source, const VEXO::CResourcePath& name);
    // Init's tree part (measure_sets_nodes.cpp): the nodes and the sets the registry remembers.
    void MakeNodes();
    void RestoreFromRegistry();
    // Unloads and forgets every set.
    void DropSets();

    std::unique_ptr<Entry> mSets;
    // What the sets' own measure data are initialised with.
    SYSIMG_FRAMEBUF_T mFrameBuffer{};
    CResMeasureSets* mSetsNode = nullptr;
};
