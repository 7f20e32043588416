// Reads arbitrary bytes as the unit's configuration files. The first byte picks the checksum kinds, the rest
// is split at the first NUL byte into two files of one folder. Each file's ID line is checked, the first is
// loaded alone, then the folder is read as a whole; the loaded registry is emptied after every input.

#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <tkv_testing/temp_folder.h>

namespace {

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::CServerResource;

constexpr std::size_t kMaxInput = 1 << 16;
constexpr unsigned kRights = CResource::RES_DEFAULT_FOLDER_RIGHTS;

CServerResource* Entry(CServerResource* parent, const char* name) {
    CResource* child = nullptr;
    if (parent->OpenChild(CResourcePath(name), &child) == VEXO::RES_OK) {
        return static_cast<CServerResource*>(child);
    }
    auto* made = new CServerResource(CResourcePath(name), CResource::RES_ENTRY, kRights);
    if (VEXO::AddChildAndOpen(parent, made) != VEXO::RES_OK) {
        std::abort();
    }
    return made;
}

// The registry the files load into, below a tree that knows the unit's serial number "SN1".
CResource* Registry() {
    static CResource* const registry = [] {
        auto& tree = *VEXO::CSupervisor::GetLocalResourceTree();
        auto* root = static_cast<CServerResource*>(tree.OpenRoot());
        CServerResource* version = Entry(root, "version");
        CServerResource* product = Entry(version, "product");
        VEXO::AddChild(product, new CServerResource(CResourcePath("serial"), CResourceValue("SN1"), kRights));
        product->Close();
        version->Close();
        CServerResource* made = Entry(root, "registry");
        root->Close();
        return made;
    }();
    return registry;
}

void Write(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    static const char* const kKinds[] = {nullptr, "",      "CRC01",       "CRC03",
                                         "CRC04", "CRC05", "CRC03:CRC05", "CRC9"};
    const char* kinds = kKinds[data[0] % std::size(kKinds)];
    const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = all.find('\0');
    const std::string_view first = all.substr(0, split);
    const std::string_view second =
        split == std::string_view::npos ? std::string_view{} : all.substr(split + 1);

    CResource* registry = Registry();
    const tkv_test::TempFolder folder("tkv-fuzz-config");
    const std::string one = folder.file("1.cfg");
    const std::string two = folder.file("2.cfg");
    Write(one, first);
    CText id;
    VEXO::CSystemConfig::VerifyID(one.c_str(), id);
    VEXO::CSystemConfig::LoadFile(one.c_str(), kinds);

    Write(one, first);
    Write(two, second);
    VEXO::CSystemConfig::VerifyID(two.c_str(), id);
    VEXO::CSystemConfig::ReadFiles(folder.path().c_str(), kinds);
    if (registry->DeleteAll() != VEXO::RES_OK) {
        std::abort();
    }
    return 0;
}
