#pragma once
// CVisibleParamsData (slot 20): the visible parameters live in the tree itself, as the entries of
// "image.sysimg.visibleParams.list", mirrored below ".registry" so that they survive the image. The record
// is a small header and the list subtree in the tree's text form. Without a resource tree the part only
// keeps the record it read and writes it back unchanged.

#include <memory>

#include <imagefile/records/visible_params_data.h>
#include <imagefile/system_image/system_image_part.h>

namespace VEXO {
class CServerResourceTree;
}

class CVisibleParamsData final : public CSystemImagePart {
public:
    CVisibleParamsData() = default;
    ~CVisibleParamsData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // Replaces the list and its registry mirror by the entries of the record's text.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // ERR_NOT_FOUND (nothing written) for an empty list.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return mKept.get(); }
    const void* GetDataBlockBasePtr() const override { return mKept.get(); }
    unsigned GetDataBlockSize() const override { return mKeptSize; }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    // Deletes every child of the node at relative below the part node; 0 also when there is none.
    VEXO::RESULT DeleteTree(const VEXO::CResourcePath& relative);

private:
    VEXO::CServerResourceTree* Tree() const;
    void FreeKept();
    void CloseLists();
    // Makes the named list node under the part node (or takes the one there) and keeps it open.
    VEXO::CServerResource* OpenList(const char* name);
    // The registry folders of the list, made where missing, emptied.
    void ClearRegistryList(VEXO::CServerResourceTree& tree);
    VEXO::RESULT ReadListText(VEXO::CServerResourceTree& tree, VEXO::CResource& list, const char* text,
                              unsigned size);

    std::unique_ptr<char[]> mKept;
    unsigned mKeptSize = 0;
    VISIBLE_PARAMS_HDR_T mHeader{};
    VEXO::CServerResource* mList = nullptr;
    VEXO::CServerResource* mListPushed = nullptr;
};
