// Writing a subtree in the tree text form.

#include <vexo/resource_tree.h>

#include <vexo/failure_log.h>
#include <vexo/hash.h>
#include <vexo/platform/timeutil.h>
#include <vexo/resource_set.h>
#include <vexo/streams.h>

#include "tree_text_format.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace VEXO {
namespace {

struct DumpOptions {
    CResourceTree::PATH_TYPE_T pathType;
    CResourceTree::PERSISTENCE_T persistence;
    CResourceTree::DEFAULT_T defaults;
    CResourceTree::GID_FILTER_T groupFilter;
    const CResource::USER_IDENT_T* user;
    const CResourceSet* set;
};

std::string NameOf(const CResource& node) {
    CResourcePath name;
    node.GetName(name);
    return name.AsChar();
}

std::string JoinPath(const std::string& base, const std::string& name, bool absolute) {
    if (base.empty()) {
        return absolute ? "." + name : name;
    }
    return base + "." + name;
}

// Paths a reload takes: no longer and no deeper than its reader accepts, so every written file reads back.
RESULT CheckReloadablePath(const std::string& path) {
    const std::size_t dots = static_cast<std::size_t>(std::count(path.begin(), path.end(), '.'));
    const std::size_t levels = path == "." ? 0 : dots + (path.front() == '.' ? 0 : 1);
    if (path.size() > treetext::kMaxPathBytes || levels > treetext::kMaxDepth) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE,
                         "path of %zu bytes and %zu levels (\"%.64s...\") cannot be reloaded", path.size(),
                         levels, path.c_str());
    }
    return RES_OK;
}

// Room left for the checksum line, so that a whole dump stays within what a reload reads.
constexpr std::size_t kChecksumLineBytes = 64;

RESULT CheckReloadableSize(std::size_t bytes) {
    if (bytes + kChecksumLineBytes > treetext::kMaxTextBytes) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE, "a dump of more than %zu bytes cannot be reloaded",
                         treetext::kMaxTextBytes - kChecksumLineBytes);
    }
    return RES_OK;
}

RESULT WriteChecksumLine(CResourceTree::COutputStream& out, std::uint32_t checksum, void* userData) {
    const auto* name = static_cast<const char*>(userData);
    char line[kChecksumLineBytes];
    std::snprintf(line, sizeof line, "# %s %x\r\n", name, checksum);
    out.GetStdStream() << line;
    return out.GetStdStream() ? RES_OK : ERR_CANT_WRITE_FILE;
}

std::string Header(const char* id) {
    std::time_t now = unixtime();
    unsigned long year = 0;
    unsigned long month = 0;
    unsigned long day = 0;
    unsigned long hour = 0;
    unsigned long minute = 0;
    unsigned long second = 0;
    getloctime(now, year, month, day, hour, minute, second);
    char generated[96];
    std::snprintf(generated, sizeof generated, "# Generated at %lu-%02lu-%02lu %02lu:%02lu:%02lu\r\n", year,
                  month, day, hour, minute, second);
    std::string header = "#\r\n";
    header += generated;
    if (id != nullptr) {
        header += "# ID ";
        header += id;
        header += "\r\n";
    }
    header += "#\r\n";
    return header;
}

// Walks the subtree below a start node in pre-order and writes the lines of the nodes that pass the options.
class SubtreeWriter {
public:
    SubtreeWriter(const DumpOptions& options, std::string& out) : mOptions(options), mOut(out) {}

    RESULT WriteNodeLine(CResource& node, const std::string& path);
    RESULT WriteBelow(CResource& start, const std::string& startPath);
    void MarkAncestorsOfSet(CResource& root);

private:
    struct Frame {
        CResource* node;
        std::string path;
        CResource* cursor;
        bool started;
        bool selected;  // the node or an ancestor is in the set (always true without a set)
    };

    bool InSet(const CResource* node) const {
        return mOptions.set != nullptr && mOptions.set->Contains(node);
    }
    void CloseFrames(std::vector<Frame>& frames);

    const DumpOptions& mOptions;
    std::string& mOut;
    std::unordered_set<const CResource*> mLeadsToSet;  // ancestors of set members
};

RESULT SubtreeWriter::WriteNodeLine(CResource& node, const std::string& path) {
    if (const RESULT result = CheckReloadablePath(path); result != RES_OK) {
        return result;
    }
    const unsigned attributes = node.GetAttr();
    if ((attributes & CResource::RES_DELETION_MARKER) != 0) {
        mOut += path + " delete\r\n";
        return RES_OK;
    }
    switch (node.Type()) {
        case CResource::RES_ENTRY:
            mOut += path + " entry\r\n";
            return RES_OK;
        case CResource::RES_INDEX:
            mOut += path + " index\r\n";
            return RES_OK;
        case CResource::RES_VALUE:
            break;
        default:
            return RES_OK;  // mounted subtrees are not this tree's to write
    }
    if (mOptions.defaults == CResourceTree::SKIP_DEFAULT &&
        (attributes & CResource::RES_DEFAULT_HINTED) != 0) {
        return RES_OK;
    }
    if (mOptions.groupFilter != 0 && node.OwnerGID() != mOptions.groupFilter) {
        return RES_OK;
    }
    CResourceValue value;
    if (node.Get(value, mOptions.user) != RES_OK || value.Type() == CResourceValue::RES_VAL_NONE) {
        return RES_OK;  // nothing readable to write
    }
    const RESULT result = treetext::AppendValueRecord(mOut, path, value);
    if (result != RES_OK) {
        return VEXO_FAIL(result, "value of %s cannot be written", path.c_str());
    }
    return CheckReloadableSize(mOut.size());
}

void SubtreeWriter::MarkAncestorsOfSet(CResource& root) {
    if (mOptions.set == nullptr) {
        return;
    }
    auto& set = const_cast<CResourceSet&>(*mOptions.set);
    set.ResetIteration();
    CResource* member = nullptr;
    while (set.Iterate(&member) == RES_OK) {
        CResource* walk = member;
        walk->Open();
        while (walk != &root) {
            CResource* parent = nullptr;
            const RESULT result = walk->OpenParent(&parent, mOptions.user);
            walk->Close();
            if (result != RES_OK) {
                walk = nullptr;
                break;
            }
            mLeadsToSet.insert(parent);
            walk = parent;
        }
        if (walk != nullptr) {
            walk->Close();
        }
    }
    set.ResetIteration();
}

void SubtreeWriter::CloseFrames(std::vector<Frame>& frames) {
    for (Frame& frame : frames) {
        CloseResource(frame.cursor);
        CloseResource(frame.node);
    }
    frames.clear();
}

RESULT SubtreeWriter::WriteBelow(CResource& start, const std::string& startPath) {
    const bool absolute = mOptions.pathType == CResourceTree::ABSOLUTE_PATHS;
    start.Open();
    std::vector<Frame> frames;
    frames.push_back(Frame{&start, startPath, nullptr, false, mOptions.set == nullptr || InSet(&start)});
    while (!frames.empty()) {
        Frame& frame = frames.back();
        CResource* next = nullptr;
        if (!frame.started) {
            frame.started = true;
            if (frame.node->OpenChild(CResource::RES_FIRST_CHILD, &next, mOptions.user) != RES_OK) {
                next = nullptr;
            }
        } else if (frame.cursor->Iterate(&next, mOptions.user) != RES_OK) {
            next = nullptr;
        }
        CloseResource(frame.cursor);
        frame.cursor = next;
        if (next == nullptr) {
            CloseResource(frame.node);
            frames.pop_back();
            continue;
        }
        if (mOptions.persistence == CResourceTree::PERSISTENT_ONLY && !next->IsPersistent()) {
            continue;  // neither it nor anything below it is persistent up to the start node
        }
        const bool selected = frame.selected || InSet(next);
        if (!selected && mLeadsToSet.count(next) == 0) {
            continue;
        }
        const std::string name = NameOf(*next);
        if (!treetext::IsWritableName(name)) {
            const std::string where = frame.path;
            CloseFrames(frames);
            return VEXO_FAIL(ERR_BAD_DATA, "node name \"%s\" below \"%s\" cannot be written", name.c_str(),
                             where.c_str());
        }
        const std::string path = JoinPath(frame.path, name, absolute);
        if (const RESULT result = WriteNodeLine(*next, path); result != RES_OK) {
            CloseFrames(frames);
            return result;
        }
        if (next->Type() != CResource::RES_MOUNT && next->GetChildCount() != 0) {
            next->Open();
            frames.push_back(Frame{next, path, nullptr, false, selected});
        }
    }
    return RES_OK;
}

// The names from root (exclusive) down to node (inclusive), opened along the way; false when node is not
// below root.
bool PathFromRoot(CResource& root, CResource& node, const CResource::USER_IDENT_T* user,
                  std::vector<std::pair<std::string, CResource::RES_TYPE_T>>& chain) {
    CResource* walk = &node;
    walk->Open();
    while (walk != &root) {
        chain.emplace_back(NameOf(*walk), walk->Type());
        CResource* parent = nullptr;
        const RESULT result = walk->OpenParent(&parent, user);
        walk->Close();
        if (result != RES_OK) {
            return false;
        }
        walk = parent;
    }
    walk->Close();
    std::reverse(chain.begin(), chain.end());
    return true;
}

}  // namespace

RESULT CResourceTree::Dump(CResource* root, CResource* node, COutputStream& out, CResourceSet* set,
                           PATH_TYPE_T pathType, const char* hashName, const char* id,
                           PERSISTENCE_T persistence, DEFAULT_T defaults, const USER_IDENT_T* user,
                           GID_FILTER_T groupFilter, unsigned /*flags*/) {
    if (node == nullptr) {
        return ERR_BAD_DATA;
    }
    if (id != nullptr && std::string_view(id).find_first_of("\r\n") != std::string_view::npos) {
        return ERR_BAD_PARAMETER;
    }
    std::unique_ptr<CHashFunc> hash;
    if (!CHashFunc::IsNone(hashName)) {
        hash = CHashFunc::Create(hashName);
        if (hash == nullptr) {
            return VEXO_FAIL(ERR_UNSUPPORTED, "unknown checksum \"%s\"", hashName);
        }
    }
    CResource* reference = root;
    if (reference == nullptr) {
        reference = OpenRoot();
        if (reference == nullptr) {
            return ERR_RES_NOT_IN_TREE;
        }
    }
    const DumpOptions options{pathType, persistence, defaults, groupFilter, user, set};
    std::string text = Header(id);
    std::string startPath;
    RESULT result = RES_OK;
    if (pathType != RELATIVE_PATHS && node != reference) {
        std::vector<std::pair<std::string, CResource::RES_TYPE_T>> chain;
        if (!PathFromRoot(*reference, *node, user, chain)) {
            result = VEXO_FAIL(ERR_BAD_DATA, "start node is not below the reference root");
        }
        for (std::size_t i = 0; result == RES_OK && i < chain.size(); ++i) {
            if (!treetext::IsWritableName(chain[i].first)) {
                result =
                    VEXO_FAIL(ERR_BAD_DATA, "ancestor name \"%s\" cannot be written", chain[i].first.c_str());
            }
        }
        for (std::size_t i = 0; result == RES_OK && i + 1 < chain.size(); ++i) {
            startPath = JoinPath(startPath, chain[i].first, true);
            text += startPath + (chain[i].second == CResource::RES_INDEX ? " index\r\n" : " entry\r\n");
        }
        if (result == RES_OK) {
            startPath = JoinPath(startPath, chain.back().first, true);
        }
    }
    SubtreeWriter writer(options, text);
    if (result == RES_OK) {
        writer.MarkAncestorsOfSet(*node);
        if (!startPath.empty()) {
            result = writer.WriteNodeLine(*node, startPath);
        }
    }
    if (result == RES_OK) {
        result = writer.WriteBelow(*node, startPath);
    }
    if (result == RES_OK) {
        result = CheckReloadableSize(text.size());
    }
    if (root == nullptr) {
        reference->Close();
    }
    if (result != RES_OK) {
        return result;
    }
    std::ostream& stream = out.GetStdStream();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream) {
        return VEXO_FAIL(ERR_CANT_WRITE_FILE, "writing %s failed", out.GetDebugName().AsChar());
    }
    if (hash != nullptr) {
        result = out.AppendHash(*hash, WriteChecksumLine, const_cast<char*>(hash->Name()));
    }
    stream.flush();
    return result;
}

RESULT CResourceTree::Dump(CResource* root, CResource* node, const char* file, CResourceSet* set,
                           PATH_TYPE_T pathType, const char* hashName, const char* id,
                           PERSISTENCE_T persistence, DEFAULT_T defaults, const USER_IDENT_T* user,
                           GID_FILTER_T groupFilter, unsigned flags) {
    if (file == nullptr) {
        return ERR_BAD_POINTER;
    }
    // The text is made first, so that a failed dump leaves an existing file as it was.
    CStringOutputStream text;
    const RESULT result =
        Dump(root, node, text, set, pathType, hashName, id, persistence, defaults, user, groupFilter, flags);
    if (result != RES_OK) {
        return result;
    }
    CFileOutputStream out(file);
    if (!out.IsOpen()) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot create %s", file);
    }
    const std::string bytes = text.Str();
    out.GetStdStream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const RESULT finished = out.Finish();
    return finished == RES_OK ? RES_OK : VEXO_FAIL(finished, "writing %s failed", file);
}

RESULT CResourceTree::Dump(CResource* node, COutputStream& out, CResourceSet* set, PATH_TYPE_T pathType,
                           const char* hashName, const char* id, PERSISTENCE_T persistence,
                           DEFAULT_T defaults, const USER_IDENT_T* user, GID_FILTER_T groupFilter,
                           unsigned flags) {
    return Dump(nullptr, node, out, set, pathType, hashName, id, persistence, defaults, user, groupFilter,
                flags);
}

RESULT CResourceTree::Dump(CResource* node, const char* file, CResourceSet* set, PATH_TYPE_T pathType,
                           const char* hashName, const char* id, PERSISTENCE_T persistence,
                           DEFAULT_T defaults, const USER_IDENT_T* user, GID_FILTER_T groupFilter,
                           unsigned flags) {
    return Dump(nullptr, node, file, set, pathType, hashName, id, persistence, defaults, user, groupFilter,
                flags);
}

}  // namespace VEXO
