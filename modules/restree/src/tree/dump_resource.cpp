#include <vexo/dump_resource.h>

#include <vexo/failure_log.h>
#include <vexo/platform/strutil.h>
#include <vexo/resource_tree.h>

#include <cstring>
#include <sstream>
#include <string_view>

namespace VEXO {
namespace {

// The fixed group ids by name.
constexpr std::pair<const char*, unsigned> kGroups[] = {
    {"root", 0},      {"supv", 1},        {"factory", 2},         {"calib", 3},  {"user", 4},
    {"invalid", 5},   {"measure", 6},     {"spare1", 7},          {"spare2", 8}, {"spare3", 9},
    {"external", 10}, {"user_calib", 11}, {"user_calib_tmp", 12},
};

bool GroupId(const std::string& name, unsigned& id) {
    for (const auto& [groupName, groupId] : kGroups) {
        if (name == groupName) {
            id = groupId;
            return true;
        }
    }
    return false;
}

// The dump's group filter from the "groupFilter" choice and the "groupNames" list (blanks or commas
// between names). A dump keeps one group at most, so only "include" with a single known group narrows it.
RESULT GroupFilter(const char* choice, const char* names, CResourceTree::GID_FILTER_T& filter) {
    filter = 0;
    if (strcmp_ncase(choice, "include_all") == 0) {
        return RES_OK;
    }
    std::string list(names);
    for (char& ch : list) {
        ch = ch == ',' ? ' ' : ch;
    }
    std::istringstream words(list);
    std::vector<std::string> groups;
    for (std::string word; words >> word;) {
        groups.push_back(word);
    }
    unsigned id = 0;
    if (strcmp_ncase(choice, "include") != 0 || groups.size() != 1 || !GroupId(groups.front(), id)) {
        return VEXO_FAIL(ERR_UNSUPPORTED_FEATURE, "group filter \"%s\" of \"%s\" cannot be dumped", choice,
                         names);
    }
    filter = id;
    return RES_OK;
}

}  // namespace

CDumpResource::CDumpResource(const CResourcePath& name, unsigned attributes, CResource* file, CResource* node,
                             CResource* relativePaths, CResource* forcePersistent, CResource* includeDefault,
                             CResource* groupFilter, CResource* groupNames)
    : CTrigResource(name, false, attributes | RES_NO_IMPL_LOCK) {
    // The dump walks the tree and reads other nodes: it must not run under this node's lock.
    const std::array<CResource*, kOptions> options{
        file, node, relativePaths, forcePersistent, includeDefault, groupFilter, groupNames};
    for (std::size_t i = 0; i < kOptions; ++i) {
        CResource* option = options[i];
        if (option == nullptr) {
            continue;
        }
        CResourceTree* tree = option->GetTree();
        CResourcePath path;
        if (tree != nullptr && tree->GetAbsolutePath(option, path) == RES_OK) {
            mBindings[i] = Binding{path.AsChar(), true};
        } else if (option->GetName(path) == RES_OK) {
            mBindings[i] = Binding{path.AsChar(), false};
        }
    }
}

RESULT CDumpResource::ReadOption(Option option, CResourceValue& value) {
    const Binding& binding = mBindings[option];
    CResourceTree* tree = GetTree();
    if (binding.path.empty() || tree == nullptr) {
        return ERR_NOT_FOUND;
    }
    CResource* node = nullptr;
    RESULT result = RES_OK;
    if (binding.absolute) {
        result = tree->OpenResource(CResourcePath(binding.path.c_str()), &node);
    } else {
        CResource* parent = nullptr;
        result = OpenParent(&parent);
        if (result == RES_OK) {
            result = parent->OpenChild(CResourcePath(binding.path.c_str()), &node);
            parent->Close();
        }
    }
    if (result != RES_OK) {
        return VEXO_FAIL(result, "dump option %s cannot be opened", binding.path.c_str());
    }
    result = node->Get(value);
    node->Close();
    return result;
}

RESULT CDumpResource::TriggerImpl(bool /*value*/) {
    CResourceValue values[kOptions];
    for (std::size_t i = 0; i < kOptions; ++i) {
        if (const RESULT result = ReadOption(static_cast<Option>(i), values[i]); result != RES_OK) {
            return result;
        }
    }
    CResourceTree::GID_FILTER_T filter = 0;
    if (const RESULT result =
            GroupFilter(values[GROUP_FILTER].GetAscii(), values[GROUP_NAMES].GetAscii(), filter);
        result != RES_OK) {
        return result;
    }
    CResourceTree* tree = GetTree();
    CResource* start = nullptr;
    const char* startPath = values[NODE].GetAscii();
    if (const RESULT result = tree->OpenResource(CResourcePath(*startPath != '\0' ? startPath : "."), &start);
        result != RES_OK) {
        return VEXO_FAIL(result, "node %s to dump cannot be opened", startPath);
    }
    const RESULT result = tree->Dump(
        nullptr, start, values[FILE].GetAscii(), nullptr,
        values[RELATIVE_PATHS].GetBool() ? CResourceTree::RELATIVE_PATHS : CResourceTree::ABSOLUTE_PATHS,
        nullptr, nullptr,
        values[FORCE_PERSISTENT].GetBool() ? CResourceTree::FORCE_PERSISTENT : CResourceTree::PERSISTENT_ONLY,
        values[INCLUDE_DEFAULT].GetBool() ? CResourceTree::INCLUDE_DEFAULT : CResourceTree::SKIP_DEFAULT,
        nullptr, filter, 0);
    start->Close();
    return result;
}

}  // namespace VEXO
