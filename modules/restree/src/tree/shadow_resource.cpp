#include <vexo/shadow_resource.h>

#include <vexo/resource_tree.h>

namespace VEXO {

CShadowResource::CShadowResource(const CResourcePath& name, RES_TYPE_T kind, unsigned attributes,
                                 const CResourcePath& target, CResourceTree* tree)
    : CServerResource(name, kind, attributes), mTarget(target), mTargetTree(tree) {}

CShadowResource::CShadowResource(const CResourcePath& name, CResourceValue::VALUE_TYPE_T type,
                                 unsigned attributes, const CResourcePath& target, CResourceTree* tree)
    : CServerResource(name, type, attributes), mTarget(target), mTargetTree(tree) {}

RESULT CShadowResource::GetImpl(CResourceValue& value) const {
    if (mTargetTree == nullptr) {
        return ERR_RES_NOT_IN_TREE;
    }
    CResource* source = nullptr;
    RESULT result = mTargetTree->OpenResource(mTarget, &source, nullptr);
    if (result != RES_OK) {
        return result;
    }
    result = source->Get(value, nullptr);
    source->Close();
    return result;
}

RESULT CShadowResource::SetImpl(CResourceValue& value, bool& /*changed*/) {
    if (mTargetTree == nullptr) {
        return ERR_RES_NOT_IN_TREE;
    }
    CResource* source = nullptr;
    RESULT result = mTargetTree->OpenResource(mTarget, &source, nullptr);
    if (result != RES_OK) {
        return result;
    }
    result = source->Set(value, RES_NO_WAIT, 0, nullptr);
    source->Close();
    return result;
}

}  // namespace VEXO
