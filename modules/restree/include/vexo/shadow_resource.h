#pragma once
// CShadowResource: a node that mirrors the node at another path of a tree; its reads and writes go there.

#include <vexo/server_resource.h>

namespace VEXO {

class CShadowResource : public CServerResource {
public:
    CShadowResource(const CResourcePath& name, RES_TYPE_T kind, unsigned attributes,
                    const CResourcePath& target, CResourceTree* tree);
    CShadowResource(const CResourcePath& name, CResourceValue::VALUE_TYPE_T type, unsigned attributes,
                    const CResourcePath& target, CResourceTree* tree);

    const CResourcePath& GetTargetPath() const { return mTarget; }
    RESULT GetImpl(CResourceValue& value) const override;
    RESULT SetImpl(CResourceValue& value, bool& changed) override;

private:
    CResourcePath mTarget;
    CResourceTree* mTargetTree;
};

}  // namespace VEXO
