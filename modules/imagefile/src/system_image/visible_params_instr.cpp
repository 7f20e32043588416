// The visible-parameter list nodes.

#include <imagefile/system_image/visible_params_instr.h>

#include <string>

#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

void MarkPartUpdated(const SysimgPartRef& ref, VEXO::CResource* node) {
    if (CSystemImagePart* part = ref.Part()) {
        part->Updated(node);
    }
}

}  // namespace

CResVisibleParamsEntry::CResVisibleParamsEntry(const VEXO::CResourcePath& path,
                                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, RES_ENTRY, RES_DEFAULT | RES_CREATE | RES_PERSISTENT | RES_SUBSCR | RES_RENAME),
      mRef{SYSIMG_VISIBLE_PARAMS_DATA, container, imageType} {}

RESULT CResVisibleParamsEntry::CreateImpl(VEXO::CServerResource* entry) {
    if (entry == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    entry->Open();
    const RESULT result =
        VEXO::AddChild(entry, new CResVisibleParam("param", mRef.container, mRef.imageType));
    entry->Close();
    if (result == VEXO::RES_OK) {
        MarkPartUpdated(mRef, this);
    }
    return result;
}

CResVisibleParam::CResVisibleParam(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                                   SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_ASCII,
                     RES_DEFAULT | RES_PERSISTENT | RES_SUBSCR | RES_NOTIFY_PARENT),
      mRef{SYSIMG_VISIBLE_PARAMS_DATA, container, imageType} {}

bool CResVisibleParam::IsPlainRelativePath(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    bool elementEmpty = true;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '.') {
            if (elementEmpty) {
                return false;
            }
            elementEmpty = true;
        } else if (byte <= ' ' || byte == 0x7F) {
            return false;
        } else {
            elementEmpty = false;
        }
    }
    return !elementEmpty;
}

RESULT CResVisibleParam::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    // The text comes from outside (a client or a read file): it may only name a node below the image.
    const VEXO::CResourcePath relative(value);
    if (value.Type() != CResourceValue::RES_VAL_ASCII || !IsPlainRelativePath(relative.AsChar())) {
        return VEXO::ERR_BAD_DATA;
    }
    // Below this image's own node ("image.sysimg" of the image the list belongs to).
    VEXO::OpenedNode imageNode(OpenSystemImageRoot());
    VEXO::OpenedNode target;
    if (!imageNode || imageNode->OpenChild(relative, target.out()) != VEXO::RES_OK ||
        target->Type() != CResource::RES_VALUE) {
        return VEXO::ERR_BAD_DATA;
    }
    target.Close();
    imageNode.Close();
    const RESULT result = CResSysimgBase::SetImpl(value, changed);
    if (result == VEXO::RES_OK) {
        MarkPartUpdated(mRef, this);
    }
    return result;
}
