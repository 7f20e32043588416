#include <vexo/resource_set.h>

#include <algorithm>

namespace VEXO {

CResourceSet::~CResourceSet() {
    RemoveAll();
}

RESULT CResourceSet::Add(CResource* node) {
    if (node == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (mUnique && Contains(node)) {
        return ERR_SET_DUPLICATE;
    }
    const RESULT result = node->Open();
    if (result != RES_OK) {
        return result;
    }
    mNodes.push_back(node);
    return RES_OK;
}

RESULT CResourceSet::Remove(CResource* node) {
    const auto hit = std::find(mNodes.begin(), mNodes.end(), node);
    if (node == nullptr || hit == mNodes.end()) {
        return ERR_SET_NOT_LISTED;
    }
    const auto index = static_cast<std::size_t>(hit - mNodes.begin());
    mNodes.erase(hit);
    if (index < mPosition) {
        --mPosition;
    }
    node->Close();
    return RES_OK;
}

RESULT CResourceSet::RemoveAll() {
    std::vector<CResource*> nodes;
    nodes.swap(mNodes);
    mPosition = 0;
    for (CResource* node : nodes) {
        node->Close();
    }
    return RES_OK;
}

RESULT CResourceSet::Iterate(CResource** next) {
    if (next == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (mPosition >= mNodes.size()) {
        *next = nullptr;
        return ERR_RES_NO_KEY_MATCH;
    }
    *next = mNodes[mPosition++];
    return RES_OK;
}

bool CResourceSet::Contains(const CResource* node) const {
    return std::find(mNodes.begin(), mNodes.end(), node) != mNodes.end();
}

}  // namespace VEXO
