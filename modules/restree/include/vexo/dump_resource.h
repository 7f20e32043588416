#pragma once
// CDumpResource: a trigger node bound to seven option nodes (file, node, relativePaths, forcePersistent,
// includeDefault, groupFilter, groupNames). Writing it dumps the subtree named by "node" to the tree text
// file named by "file", with the options the other five hold at that moment.

#include <array>
#include <string>

#include <vexo/trig_resource.h>

namespace VEXO {

class CDumpResource : public CTrigResource {
public:
    // The option nodes are looked up again at every write (by absolute path when they are in a tree at
    // construction, else by name beside this node), so none of them is held open.
    CDumpResource(const CResourcePath& name, unsigned attributes, CResource* file, CResource* node,
                  CResource* relativePaths, CResource* forcePersistent, CResource* includeDefault,
                  CResource* groupFilter, CResource* groupNames);

protected:
    RESULT TriggerImpl(bool value) override;

private:
    enum Option { FILE, NODE, RELATIVE_PATHS, FORCE_PERSISTENT, INCLUDE_DEFAULT, GROUP_FILTER, GROUP_NAMES };
    static constexpr std::size_t kOptions = 7;

    struct Binding {
        std::string path;  // absolute (".a.b"), or a sibling's name
        bool absolute = false;
    };

    RESULT ReadOption(Option option, CResourceValue& value);

    std::array<Binding, kOptions> mBindings;
};

}  // namespace VEXO
