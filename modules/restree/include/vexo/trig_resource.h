#pragma once
// CTrigResource: a truth-value node that always reads false; writing it runs its action (TriggerImpl, or the
// action given with SetAction).

#include <functional>

#include <vexo/server_resource.h>

namespace VEXO {

class CTrigResource : public CServerResource {
public:
    using Action = std::function<RESULT(bool value)>;

    CTrigResource(const CResourcePath& name, bool initial, unsigned attributes);

    // Runs on every write, on the writer's thread, under the node's lock.
    void SetAction(Action action) { mAction = std::move(action); }
    RESULT GetImpl(CResourceValue& value) const override;
    RESULT SetImpl(CResourceValue& value, bool& changed) override;

protected:
    // The action of a derived trigger; the default runs the action given with SetAction.
    virtual RESULT TriggerImpl(bool value);

private:
    Action mAction;
};

}  // namespace VEXO
