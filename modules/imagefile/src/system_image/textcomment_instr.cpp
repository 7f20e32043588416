// The text-comment nodes.

#include <imagefile/system_image/textcomment_instr.h>

using VEXO::CResource;
using VEXO::RESULT;

namespace {

constexpr unsigned kTextAttributes = CResource::RES_DEFAULT | CResource::RES_PERSISTENT;
constexpr unsigned kListAttributes =
    CResource::RES_DEFAULT | CResource::RES_CREATE | CResource::RES_PERSISTENT;
// The server's own identity: created entries belong to whoever created them, and the server may still mark
// them persistent.
const CResource::USER_IDENT_T kServer{};

void MarkUpdated(const SysimgPartRef& ref, CResource* node) {
    if (CSystemImagePart* part = ref.Part()) {
        part->Updated(node);
    }
}

}  // namespace

CResTextEntryBase::CResTextEntryBase(const VEXO::CResourcePath& path, unsigned attributes,
                                     const SysimgPartRef& ref)
    : CResSysimgBase(path, RES_ENTRY, attributes), mRef(ref) {}

RESULT CResTextEntryBase::CreateImpl(VEXO::CServerResource* entry) {
    if (entry == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    entry->Open();
    // Entries are written with the record's text form, which keeps only persistent nodes.
    entry->SetAttr(RES_PERSISTENT, RES_NOT_RECURSIVE, RES_OP_ADD, &kServer);
    AddChildNodes(*entry);
    entry->Close();
    MarkUpdated(mRef, this);
    return VEXO::RES_OK;
}

CResTextCommentEntry::CResTextCommentEntry(const VEXO::CResourcePath& path, unsigned attributes,
                                           const SysimgPartRef& ref)
    : CResTextEntryBase(path, attributes, ref) {}

void CResTextCommentEntry::AddChildNodes(VEXO::CServerResource& entry) const {
    VEXO::AddChild(&entry, new CResTextComment("label", kTextAttributes, Ref()));
    VEXO::AddChild(&entry, new CResTextComment("value", kTextAttributes, Ref()));
}

CResTextLabelEntry::CResTextLabelEntry(const VEXO::CResourcePath& path, const SysimgPartRef& ref)
    : CResTextEntryBase(path, kListAttributes, ref) {}

void CResTextLabelEntry::AddChildNodes(VEXO::CServerResource& entry) const {
    VEXO::AddChild(&entry, new CResTextComment("labelName", kTextAttributes, Ref()));
    VEXO::AddChild(&entry, new CResTextLabelEntry("labels", Ref()));
    VEXO::AddChild(&entry, new CResTextValueEntry("values", Ref()));
}

CResTextValueEntry::CResTextValueEntry(const VEXO::CResourcePath& path, const SysimgPartRef& ref)
    : CResTextEntryBase(path, kListAttributes, ref) {}

void CResTextValueEntry::AddChildNodes(VEXO::CServerResource& entry) const {
    VEXO::AddChild(&entry, new CResTextComment("valueName", kTextAttributes, Ref()));
}

CResTextComment::CResTextComment(const VEXO::CResourcePath& path, unsigned attributes,
                                 const SysimgPartRef& ref)
    : CResSysimgBase(path, VEXO::CResourceValue::RES_VAL_UNICODE, attributes), mRef(ref) {}

RESULT CResTextComment::SetImpl(VEXO::CResourceValue& value, bool& changed) {
    const RESULT result = CResSysimgBase::SetImpl(value, changed);
    if (result == VEXO::RES_OK) {
        MarkUpdated(mRef, this);
    }
    return result;
}
