// Loading the unit's configuration into the local tree and registering configurable features.

#include <vexo/platform/files.h>
#include <vexo/platform/syslog.h>
#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "node_handle.h"

namespace VEXO {

using server::OpenOrAddChild;
using server::OpenPath;

namespace {

constexpr unsigned kPathAttributes = 0x13;    // owner reads and writes, group reads
constexpr unsigned kSyncAttributes = 0x2003;  // synchronous: takes the value below "registry" when added
constexpr unsigned kReadOnlyAttributes = 0x11;
constexpr unsigned kNameAttributes = 0x111;
constexpr unsigned kLoadingAttributes = 0x3;
constexpr unsigned kLoadedAttributes = 0x1;
constexpr std::size_t kMaxFolderChars = 254;
constexpr std::size_t kMaxKindsChars = 39;
constexpr std::size_t kMaxFilePathChars = 255;
constexpr std::size_t kMaxIdChars = 63;
constexpr unsigned kReloadInfo = 2;

struct ConfigFolder {
    std::string folder;
    std::string kinds;
    bool hasKinds = false;
};

struct ConfigState {
    std::mutex mutex;  // guards the fields; tree work runs outside it
    std::vector<ConfigFolder> folders;
    bool initialized = false;
    bool debug = false;
    std::string loadedNames;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

bool Initialized() {
    const std::lock_guard lock(State().mutex);
    return State().initialized;
}

bool Debug() {
    const std::lock_guard lock(State().mutex);
    return State().debug;
}

CServerResourceTree& LocalTree() {
    return *CSupervisor::GetLocalResourceTree();
}

// The value of a node of the local tree as text.
RESULT ReadText(const char* path, std::string& text) {
    OpenedNode node;
    if (const RESULT result = OpenPath(LocalTree(), nullptr, CResourcePath(path), node); result != RES_OK) {
        return result;
    }
    CResourceValue value;
    if (const RESULT result = node->Get(value); result != RES_OK) {
        return result;
    }
    text = value.GetAsAscii().AsChar();
    return RES_OK;
}

// Deletes a handled file and the folders its deletion leaves empty.
void DeleteHandled(const char* path) {
    _wfdeletepath(CText(path).AsWChar(), false);
}

}  // namespace

RESULT CSystemConfig::AddPath(const char* folder, const char* checksumKinds) {
    if (folder == nullptr || std::strlen(folder) > kMaxFolderChars ||
        (checksumKinds != nullptr && std::strlen(checksumKinds) > kMaxKindsChars)) {
        return ERR_BAD_PARAMETER;
    }
    const std::lock_guard lock(State().mutex);
    State().folders.push_back(
        {folder, checksumKinds != nullptr ? checksumKinds : "", checksumKinds != nullptr});
    return RES_OK;
}

void CSystemConfig::SetDebug(bool on) {
    const std::lock_guard lock(State().mutex);
    State().debug = on;
}

unsigned CSystemConfig::ChecksumKind(const char* checksumKinds) {
    if (checksumKinds == nullptr || *checksumKinds == '\0') {
        return 2;
    }
    struct Choice {
        const char* text;
        unsigned kind;
    };
    static constexpr Choice kChoices[] = {{"CRC01", 2}, {"CRC05", 5}, {"CRC03", 3}, {"CRC04", 4}};
    for (const Choice& choice : kChoices) {
        if (std::strstr(checksumKinds, choice.text) != nullptr) {
            return choice.kind;
        }
    }
    return 2;
}

RESULT CSystemConfig::VerifyID(const char* path, CText& id) {
    std::ifstream in;
    if (path != nullptr) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        return ERR_BAD_DATA;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static constexpr std::string_view kIdLine = "# ID ";
    const std::size_t at = text.find(kIdLine);
    if (at == std::string::npos) {
        return ERR_ILLEGAL_MODE;
    }
    std::size_t begin = at + kIdLine.size();
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])) != 0) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end])) == 0) {
        ++end;
    }
    if (end == begin || end - begin > kMaxIdChars) {
        return ERR_ILLEGAL_MODE;
    }
    const std::string token = text.substr(begin, end - begin);
    std::string serial;
    if (ReadText(".version.product.serial", serial) != RES_OK || serial != token) {
        return ERR_ILLEGAL_MODE;
    }
    id = token.c_str();
    return RES_OK;
}

RESULT CSystemConfig::LoadFile(const char* path, const char* checksumKinds) {
    CText id;
    if (const RESULT verified = VerifyID(path, id); verified != RES_OK) {
        DeleteHandled(path);
        return verified;
    }
    OpenedNode registry;
    if (const RESULT result = OpenPath(LocalTree(), nullptr, CResourcePath(".registry"), registry);
        result != RES_OK) {
        return result;
    }
    const RESULT result =
        LocalTree().Reload(registry.get(), path, ChecksumKind(checksumKinds), nullptr, kReloadInfo, nullptr);
    registry.Close();
    DeleteHandled(path);
    return result;
}

RESULT CSystemConfig::ReadFiles(const char* folder, const char* checksumKinds) {
    const bool debug = Debug();
    if (debug) {
        SysLogExt::PrintF(4, "Conf loading configs from %s [", folder);
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && !entry.is_symlink(error)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());

    RESULT result = RES_OK;
    for (const std::string& name : names) {
        if (debug) {
            SysLogExt::PrintF(4, " %s, addnl:%s", name.c_str(),
                              checksumKinds != nullptr ? checksumKinds : "<no limitation>");
        }
        const std::string path = std::string(folder) + "/" + name;
        if (path.size() > kMaxFilePathChars) {
            result = ERR_OUT_OF_RANGE;  // not loaded, and not deleted either
            continue;
        }
        result = LoadFile(path.c_str(), checksumKinds);
        if (result != RES_OK) {
            if (debug) {
                SysLogExt::PrintF(4, "!!!");
            }
            continue;
        }
        std::string configName;
        std::string revision;
        result = ReadText(".registry.caps.config.name", configName);
        if (result == RES_OK) {
            result = ReadText(".registry.caps.config.revision", revision);
        }
        if (result == RES_OK) {
            const std::lock_guard lock(State().mutex);
            std::string& names = State().loadedNames;
            names += (names.empty() ? "" : " + ") + configName + " " + revision;
        }
    }
    if (debug) {
        SysLogExt::PrintF(4, " ]");
    }
    return result;
}

RESULT CSystemConfig::Init() {
    std::vector<ConfigFolder> folders;
    {
        const std::lock_guard lock(State().mutex);
        if (State().initialized || State().folders.empty()) {
            return RES_OK;
        }
        folders = State().folders;
    }
    OpenedNode config;
    if (OpenPath(LocalTree(), nullptr, CResourcePath(".registry.caps.config"), config) != RES_OK) {
        return ERR_UNINITIALIZED;
    }
    config->SetAttr(kLoadingAttributes, CResource::RES_RECURSIVE, CResource::RES_OP_ASSIGN);
    {
        const std::lock_guard lock(State().mutex);
        State().initialized = true;
    }
    for (const ConfigFolder& folder : folders) {
        ReadFiles(folder.folder.c_str(), folder.hasKinds ? folder.kinds.c_str() : nullptr);
    }
    config->SetAttr(kLoadedAttributes, CResource::RES_RECURSIVE, CResource::RES_OP_ASSIGN);
    config.Close();

    OpenedNode caps;
    if (const RESULT result = OpenPath(LocalTree(), nullptr, CResourcePath(".caps"), caps);
        result != RES_OK) {
        return result;
    }
    OpenedNode capsConfig = OpenOrAddChild(caps.get(), "config", kPathAttributes);
    if (!capsConfig) {
        return ERR_UNSUPPORTED;
    }
    caps.Close();
    auto* server = dynamic_cast<CServerResource*>(capsConfig.get());
    if (server != nullptr) {
        std::string names;
        {
            const std::lock_guard lock(State().mutex);
            names = State().loadedNames;
        }
        AddChild(server,
                 new CServerResource(CResourcePath("name"), CResourceValue(names.c_str()), kNameAttributes));
    }
    return RES_OK;
}

RESULT CSystemConfig::AddConfig(const CResourcePath& feature, bool enabled) {
    if (!Initialized()) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode node;
    if (const RESULT result = OpenPath(LocalTree(), nullptr, CResourcePath(".caps.config"), node);
        result != RES_OK) {
        return result;
    }
    CText level;
    unsigned position = 0;
    for (unsigned i = 0; feature.GetPathChunk(i, level, position) == RES_OK; ++i) {
        OpenedNode child = OpenOrAddChild(node.get(), level.AsChar(), kPathAttributes);
        if (!child) {
            return ERR_NOT_FOUND;
        }
        node = std::move(child);
    }
    OpenedNode existing;
    auto* server = dynamic_cast<CServerResource*>(node.get());
    if (server != nullptr && node->OpenChild(CResourcePath("enabled"), existing.out()) != RES_OK) {
        auto* flag = new CServerResource(CResourcePath("enabled"), CResourceValue(enabled), kSyncAttributes);
        if (AddChildAndOpen(server, flag) == RES_OK) {
            flag->SetAttr(kReadOnlyAttributes, CResource::RES_NOT_RECURSIVE, CResource::RES_OP_ASSIGN);
            flag->Close();
        }
    }
    existing.Close();
    return node.Close();
}

RESULT CSystemConfig::AddConfigValue(const CResourcePath& path, const CResourceValue& value) {
    if (!Initialized()) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode config;
    if (const RESULT result = OpenPath(LocalTree(), nullptr, CResourcePath(".caps.config"), config);
        result != RES_OK) {
        return result;
    }
    CResourcePath parentPath(path);
    parentPath.StripName();
    CResourcePath name(path);
    name.StripPath();
    OpenedNode parent;
    if (parentPath.IsEmpty()) {
        config->Open();
        parent = OpenedNode(config.get());
    } else if (const RESULT result = OpenPath(LocalTree(), config.get(), parentPath, parent);
               result != RES_OK) {
        return result;
    }
    auto* server = dynamic_cast<CServerResource*>(parent.get());
    if (server == nullptr) {
        return RES_OK;
    }
    auto* node = new CServerResource(name, value, kSyncAttributes);
    RESULT result = AddChild(server, node);
    if (result != RES_OK) {
        return result;
    }
    result |= node->Open();
    result |= node->SetAttr(kReadOnlyAttributes, CResource::RES_NOT_RECURSIVE, CResource::RES_OP_ASSIGN);
    result |= node->Close();
    return result;
}

}  // namespace VEXO
