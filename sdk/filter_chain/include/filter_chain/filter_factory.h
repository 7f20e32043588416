#pragma once
// The process-wide registry that makes filters by interface name and device. Built-in implementations are
// registered on first use, then the plug-ins of the default plug-in folder are loaded. A lookup for a
// device falls back to the interface's device-independent implementation; built-in registrations are
// searched before dynamic ones (plug-ins), so a plug-in never replaces a built-in implementation.
//
// A type name is an optional device prefix ("CPU", "GL", "CL", "CUDA", "MTL", "VLK", case-sensitive)
// followed by the interface name; without a prefix it names the device-independent implementation.
//
// Plug-ins are shared libraries that export the record "exports" (PluginRecord). They load only from
// trusted folders: "plugins" beside the executable and the folders the application allows through
// allowPluginFolder. A folder named by outside input (a pipeline description, say) goes through
// loadPlugins, which refuses it unless it resolves to one of those. A folder or library that is
// world-writable, or owned by a user other than root and this process's user, is refused as well.
//
// No lock is taken: registering and loading plug-ins must not overlap with other threads using the factory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>
#include <morva/enum_flags.h>

namespace morva::filterChain {

// The record a plug-in library exports under the symbol name "exports"; its layout is fixed.
struct PluginRecord {
    std::uint32_t version;  // must be 1
    std::uint8_t reserved0[12];
    const char* name;  // the type name, with an optional device prefix
    std::uint8_t reserved1[16];
    Filter* (*create)();
};
static_assert(offsetof(PluginRecord, name) == 16 && offsetof(PluginRecord, create) == 40 &&
              sizeof(PluginRecord) == 48);

inline constexpr std::uint32_t pluginRecordVersion = 1;
inline constexpr const char* pluginRecordSymbol = "exports";

// What one loadPlugins call did. When the folder itself is refused, error and message say why and nothing
// was loaded; libraries refused one by one are listed in refused as "<path>: <reason>".
struct PluginLoadReport {
    std::error_code error;
    std::string message;
    std::vector<std::string> registered;  // the type names registered, in loading order
    std::vector<std::string> refused;

    explicit operator bool() const noexcept { return !error; }
};

class FilterFactory {
public:
    using Creator = Filter* (*)();

    // The factory, built (with the built-in filters and the default folder's plug-ins) on the first call.
    static FilterFactory& instance();

    FilterFactory(const FilterFactory&) = delete;
    FilterFactory& operator=(const FilterFactory&) = delete;
    ~FilterFactory();

    // A new filter of the interface for the device (cpuOpencl is served by the gpuOpencl implementation),
    // or empty; named `name` when that is not null.
    std::unique_ptr<Filter, FilterRelease> create(DeviceType device, std::string_view interfaceName,
                                                  const char* name = nullptr) const;
    // The same for a type name with an optional device prefix; the caller ends the filter with release().
    Filter* create(std::string_view typeName, const char* name = nullptr) const;

    // False, keeping the first creator, when the interface already has one for the device.
    bool registerStatic(std::string_view typeName, Creator creator);
    bool registerDynamic(std::string_view typeName, Creator creator);

    // The devices registered for the interface (the device-independent entry adds no bit).
    EnumFlags<DeviceType> getSupportedDeviceTypes(std::string_view interfaceName) const;
    // The built-in interface names in ascending order, then the dynamic ones in ascending order.
    std::vector<std::string> listFilters() const;

    // Loads the plug-ins of the folder (null: "plugins" beside the executable), which must resolve to a
    // trusted folder. Libraries without a valid record are refused and unloaded.
    PluginLoadReport loadPlugins(const char* folder = nullptr);
    // Registers the built-in filters; run once by the constructor.
    void loadStaticPlugins();

    // Trusts a folder the application names for loadPlugins. It must exist and pass the ownership and
    // permission checks; it is kept resolved.
    std::error_code allowPluginFolder(const std::filesystem::path& folder);
    // The trusted folders, resolved: the default folder first (when it exists), then the allowed ones.
    std::vector<std::filesystem::path> getPluginFolders() const;

    // Splits a type name into its device (undefined without a prefix) and interface name.
    static std::pair<DeviceType, std::string_view> splitTypeName(std::string_view typeName) noexcept;

private:
    FilterFactory();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain
