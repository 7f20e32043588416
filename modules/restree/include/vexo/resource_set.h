#pragma once
// CResourceSet: a list of open nodes. Adding opens a node, removing closes it, and the set closes what it
// still holds when it goes.

#include <cstddef>
#include <vector>

#include <vexo/resource.h>

namespace VEXO {

class CResourceSet {
public:
    CResourceSet() = default;
    CResourceSet(const CResourceSet&) = delete;
    CResourceSet& operator=(const CResourceSet&) = delete;
    ~CResourceSet();

    // Opens and lists the node; ERR_SET_DUPLICATE when the set refuses duplicates and lists it already.
    RESULT Add(CResource* node);
    // Unlists and closes the node; ERR_SET_NOT_LISTED when it is not listed.
    RESULT Remove(CResource* node);
    RESULT RemoveAll();
    void ResetIteration() { mPosition = 0; }
    // The next listed node (not opened again): RES_OK while there is one, else ERR_RES_NO_KEY_MATCH.
    RESULT Iterate(CResource** next);
    void SetUniqueCheck(bool unique) { mUnique = unique; }
    bool Contains(const CResource* node) const;
    unsigned GetCount() const { return static_cast<unsigned>(mNodes.size()); }

private:
    std::vector<CResource*> mNodes;
    std::size_t mPosition = 0;
    bool mUnique = false;
};

}  // namespace VEXO
