// The visible-parameters part: the list lives in the tree; the record carries it as tree text.

#include <imagefile/system_image/visible_params_data.h>

#include <cstring>

#include <imagefile/records/byte_order.h>
#include <imagefile/records/revision.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/visible_params_instr.h>
#include <vexo/memory_streams.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::RESULT;

#include "record_tree_text.h"

namespace {

constexpr const char* kRegistry = ".registry";
constexpr const char* kRegistryListPath = ".registry.image.sysimg.visibleParams.list";
constexpr const char* kRegistryFolders[] = {"image", "sysimg", "visibleParams", "list"};
constexpr std::uint16_t kEntryRevision = 100;

// Deletes every child of node (with its subtree). Stops at the first child that cannot go.
void DeleteChildren(CResource* node) {
    if (node == nullptr) {
        return;
    }
    for (;;) {
        CResource* child = nullptr;
        if (node->OpenChild(CResource::RES_FIRST_CHILD, &child) != VEXO::RES_OK || child == nullptr) {
            return;
        }
        if (child->Delete() != VEXO::RES_OK) {
            child->Close();
            return;
        }
        delete child;
    }
}

// Opens child name of parent, making it a plain folder when it is missing.
RESULT OpenOrAddFolder(CResource* parent, const char* name, VEXO::OpenedNode& folder) {
    if (parent->OpenChild(CResourcePath(name), folder.out()) == VEXO::RES_OK) {
        return VEXO::RES_OK;
    }
    auto* server = dynamic_cast<VEXO::CServerResource*>(parent);
    if (server == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    auto* created = new VEXO::CServerResource(CResourcePath(name), CResource::RES_ENTRY,
                                              CResource::RES_DEFAULT | CResource::RES_DELETE);
    const RESULT result = VEXO::AddChildAndOpen(server, created);
    if (result != VEXO::RES_OK) {
        delete created;
        return result;
    }
    folder = VEXO::OpenedNode(created);
    return VEXO::RES_OK;
}

}  // namespace

CVisibleParamsData::~CVisibleParamsData() {
    CloseLists();
}

VEXO::CServerResourceTree* CVisibleParamsData::Tree() const {
    return GetContainer() != nullptr ? GetContainer()->GetResourceTree() : nullptr;
}

void CVisibleParamsData::FreeKept() {
    mKept.reset();
    mKeptSize = 0;
}

void CVisibleParamsData::CloseLists() {
    VEXO::CloseServerResource(mList);
    VEXO::CloseServerResource(mListPushed);
}

VEXO::CServerResource* CVisibleParamsData::OpenList(const char* name) {
    VEXO::CServerResource* partNode = GetPartNode();
    auto* list = new CResVisibleParamsEntry(CResourcePath(name), GetContainer(), GetImageType());
    if (VEXO::AddChildAndOpen(partNode, list) == VEXO::RES_OK) {
        return list;
    }
    delete list;
    // A second Init on the same node finds its lists there.
    CResource* existing = nullptr;
    if (partNode->OpenChild(CResourcePath(name), &existing) != VEXO::RES_OK) {
        return nullptr;
    }
    auto* server = dynamic_cast<VEXO::CServerResource*>(existing);
    if (server == nullptr) {
        existing->Close();
    }
    return server;
}

RESULT CVisibleParamsData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                                CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mHeader = VISIBLE_PARAMS_HDR_T{records::kSwapPattern, 0, 0, 0, 0};
    FreeKept();
    CloseLists();
    const RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    if (result != VEXO::RES_OK || GetPartNode() == nullptr) {
        return result;
    }
    mList = OpenList("list");
    mListPushed = OpenList("listPushed");
    VEXO::CServerResourceTree* tree = Tree();
    VEXO::OpenedNode registryList;
    if (tree != nullptr && mList != nullptr &&
        tree->OpenResource(CResourcePath(kRegistryListPath), registryList.out()) == VEXO::RES_OK) {
        tree->CreateFromMaster(mList, registryList.get());
    }
    return VEXO::RES_OK;
}

RESULT CVisibleParamsData::Unload() {
    FreeKept();
    CloseLists();
    return VEXO::RES_OK;
}

void CVisibleParamsData::ClearRegistryList(VEXO::CServerResourceTree& tree) {
    VEXO::OpenedNode folder;
    if (tree.OpenResource(CResourcePath(kRegistry), folder.out()) != VEXO::RES_OK) {
        return;
    }
    for (const char* name : kRegistryFolders) {
        VEXO::OpenedNode next;
        if (OpenOrAddFolder(folder.get(), name, next) != VEXO::RES_OK) {
            return;
        }
        folder = std::move(next);
    }
    DeleteChildren(folder.get());
}

RESULT CVisibleParamsData::ReadListText(VEXO::CServerResourceTree& tree, CResource& list, const char* text,
                                        unsigned size) {
    VEXO::OpenedNode registryList;
    if (tree.OpenResource(CResourcePath(kRegistryListPath), registryList.out()) != VEXO::RES_OK) {
        return VEXO::RES_OK;
    }
    VEXO::CInputBuffer in(text, size);
    const RESULT reloaded =
        tree.Reload(registryList.get(), in, 0, VEXO::CResourceTree::HASH_NONE, nullptr, 0, nullptr);
    if (reloaded != VEXO::RES_OK) {
        return reloaded;
    }
    return tree.CreateFromMaster(&list, registryList.get());
}

RESULT CVisibleParamsData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    RESULT result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (!records::IsRecordRevisionInRange(revision) || bytes == nullptr ||
        size < sizeof(VISIBLE_PARAMS_HDR_T)) {
        return VEXO::ERR_BAD_DATA;
    }
    VEXO::CServerResourceTree* tree = Tree();
    if (tree == nullptr) {
        char* copy = nullptr;
        unsigned copied = 0;
        result = value.GetTransparent(&copy, copied, revision, CResourceValue::COPY_OWN);
        FreeKept();
        mKept.reset(copy);
        mKeptSize = copy != nullptr ? copied : 0;
    } else if (mList != nullptr) {
        DeleteChildren(mList);
        ClearRegistryList(*tree);
        result = ReadListText(*tree, *mList, bytes + sizeof(VISIBLE_PARAMS_HDR_T),
                              size - static_cast<unsigned>(sizeof(VISIBLE_PARAMS_HDR_T)));
    }
    UpdateInsertCount();
    Updated(nullptr);
    return result;
}

RESULT CVisibleParamsData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                            EXTRACT_STATE_T /*state*/) {
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    VEXO::CServerResourceTree* tree = Tree();
    if (tree == nullptr) {
        return value.Set(mKept.get(), mKeptSize, CResourceValue::COPY_OWN, records::kVisibleParamsRevision);
    }
    if (mList == nullptr) {
        return VEXO::RES_OK;
    }
    const int children = mList->GetChildCount();
    mHeader.listPresent = 1;
    mHeader.entryCount = static_cast<std::uint16_t>(children > 0 ? children : 0);
    mHeader.entryRevision = kEntryRevision;
    if (children <= 0) {
        mHeader.listPresent = 0;
        return VEXO::ERR_NOT_FOUND;
    }
    VEXO::COutputBuffer out;
    CResource* root = tree->OpenRoot();
    const RESULT dumped =
        tree->Dump(root, mList, out, nullptr, VEXO::CResourceTree::RELATIVE_PATHS, "NONE", nullptr,
                   VEXO::CResourceTree::PERSISTENT_ONLY, VEXO::CResourceTree::INCLUDE_DEFAULT, nullptr, 0, 0);
    if (root != nullptr) {
        root->Close();
    }
    if (dumped != VEXO::RES_OK) {
        return dumped;
    }
    const std::string_view text = sysimg::WithoutLeadingComments({out.buffer(), out.size()});
    const std::size_t total = sizeof mHeader + text.size();
    if (total > 0xFFFFFFFFu) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    auto record = std::make_unique<char[]>(total);
    std::memcpy(record.get(), &mHeader, sizeof mHeader);
    if (!text.empty()) {
        std::memcpy(record.get() + sizeof mHeader, text.data(), text.size());
    }
    const RESULT result = value.Set(record.get(), static_cast<unsigned>(total),
                                    CResourceValue::COPY_TAKE_OVER, records::kVisibleParamsRevision);
    if (result == VEXO::RES_OK) {
        record.release();
    }
    return result;
}

RESULT CVisibleParamsData::DeleteTree(const CResourcePath& relative) {
    VEXO::CServerResource* partNode = GetPartNode();
    VEXO::OpenedNode node;
    if (partNode != nullptr && partNode->OpenChild(relative, node.out()) == VEXO::RES_OK) {
        DeleteChildren(node.get());
    }
    return VEXO::RES_OK;
}

RESULT CVisibleParamsData::SetInvalid() {
    FreeKept();
    DeleteChildren(mList);
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CVisibleParamsData::Push() {
    VEXO::CServerResourceTree* tree = Tree();
    if (!IsPushed() && tree != nullptr && mList != nullptr && mListPushed != nullptr) {
        DeleteChildren(mListPushed);
        // An empty list has nothing to copy: the tree answers that, and the saved list stays empty.
        tree->CreateFromMaster(mListPushed, mList);
    }
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CVisibleParamsData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    VEXO::CServerResourceTree* tree = Tree();
    if (tree != nullptr && mList != nullptr && mListPushed != nullptr) {
        DeleteChildren(mList);
        tree->CreateFromMaster(mList, mListPushed);
    }
    Updated(nullptr);
    return VEXO::RES_OK;
}
