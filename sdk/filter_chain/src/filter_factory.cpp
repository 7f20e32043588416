#include <filter_chain/filter_factory.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include <filter_chain/buffer_sink_filter.h>
#include <filter_chain/shared_library.h>
#include <morva/filesystem.h>
#include <morva/log.h>

#include "plugin_trust.h"

namespace morva::filterChain {

namespace {

using Creators = std::map<DeviceType, FilterFactory::Creator>;
using Registry = std::map<std::string, Creators, std::less<>>;

struct DevicePrefix {
    std::string_view prefix;
    DeviceType device;
};
// In ascending device order: the first prefix a name begins with decides.
constexpr std::array<DevicePrefix, 6> devicePrefixes{{{"CPU", DeviceType::cpu},
                                                      {"GL", DeviceType::gpuOpengl},
                                                      {"CL", DeviceType::gpuOpencl},
                                                      {"CUDA", DeviceType::gpuCuda},
                                                      {"MTL", DeviceType::gpuMetal},
                                                      {"VLK", DeviceType::gpuVulkan}}};

bool add(Registry& registry, DeviceType device, std::string_view interfaceName,
         FilterFactory::Creator creator) {
    auto entry = registry.find(interfaceName);
    if (entry == registry.end()) {
        entry = registry.emplace(std::string(interfaceName), Creators{}).first;
    }
    return entry->second.emplace(device, creator).second;
}

FilterFactory::Creator find(const Registry& registry, DeviceType device, std::string_view interfaceName) {
    if (device == DeviceType::cpuOpencl) {
        device = DeviceType::gpuOpencl;  // the same OpenCL implementations serve both
    }
    const auto entry = registry.find(interfaceName);
    if (entry == registry.end()) {
        return nullptr;
    }
    auto creator = entry->second.find(device);
    if (creator == entry->second.end()) {
        creator = entry->second.find(DeviceType::undefined);
    }
    return creator == entry->second.end() ? nullptr : creator->second;
}

std::filesystem::path defaultPluginFolder() {
    const std::filesystem::path executableFolder = filesystem::getExecutableDirectory();
    return executableFolder.empty() ? std::filesystem::path() : executableFolder / "plugins";
}

// A type name is an interface class's name: letters, digits and underscores, of a sensible length.
constexpr std::size_t maxTypeNameLength = 256;
bool isValidTypeName(const char* name) {
    const std::size_t length = strnlen(name, maxTypeNameLength);
    return length > 0 && length < maxTypeNameLength && std::all_of(name, name + length, [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
           });
}

}  // namespace

struct FilterFactory::Impl_ {
    Registry staticFilters;
    Registry dynamicFilters;
    std::vector<SharedLibrary> plugins;
    // Resolved folders the application trusts besides the default one.
    std::vector<std::filesystem::path> allowedFolders;

    // The record is checked before anything of it is used: its version, then that its name and creator
    // point into the library that exports it.
    const PluginRecord* validRecord(const SharedLibrary& library, std::string& reason) const {
        const auto* record = static_cast<const PluginRecord*>(library.getSymbol(pluginRecordSymbol));
        if (record == nullptr) {
            reason = "it exports no plug-in record \"exports\"";
            return nullptr;
        }
        if (record->version != pluginRecordVersion) {
            reason = fmt::format("its plug-in record has version {}, not {}", record->version,
                                 pluginRecordVersion);
            return nullptr;
        }
        if (record->name == nullptr || record->create == nullptr || !library.contains(record->name) ||
            !library.contains(reinterpret_cast<const void*>(record->create))) {
            reason = "its plug-in record does not point into the library";
            return nullptr;
        }
        if (!isValidTypeName(record->name)) {
            reason = "its plug-in record names no valid filter type";
            return nullptr;
        }
        return record;
    }

    void loadLibrary(FilterFactory& factory, const std::filesystem::path& resolvedFolder,
                     const std::filesystem::path& file, PluginLoadReport& report) {
        auto refuse = [&](const std::string& reason) {
            report.refused.push_back(fmt::format("Plug-in '{}' is refused: {}", file.string(), reason));
            MORVA_LOG_ERROR("{}", report.refused.back());
        };
        std::error_code error;
        std::string message;
        const std::filesystem::path resolved = resolvePluginPath(file, error, message);
        if (error) {
            refuse(message);
            return;
        }
        if (resolved.parent_path() != resolvedFolder) {
            refuse(fmt::format("it resolves to '{}', outside the plug-in folder", resolved.string()));
            return;
        }
        if (checkPluginOwnership(resolved, message)) {
            refuse(message);
            return;
        }
        // Loaded file by file (not with SharedLibrary::loadFromDirectory) so that every library passes the
        // checks above before any of its code runs.
        SharedLibrary library;
        if (!library.load(resolved.string(), SharedLibrary::Binding::Now)) {
            refuse("it cannot be loaded: " + SharedLibrary::takeLoaderError());
            return;
        }
        const PluginRecord* record = validRecord(library, message);
        if (record == nullptr) {
            refuse(message);
            return;
        }
        factory.registerDynamic(record->name, record->create);
        report.registered.emplace_back(record->name);
        MORVA_LOG_INFO("Plug-in {} registered {}", resolved.string(), record->name);
        plugins.push_back(std::move(library));
    }
};

FilterFactory& FilterFactory::instance() {
    static FilterFactory factory;
    return factory;
}

FilterFactory::FilterFactory() : impl_(std::make_unique<Impl_>()) {
    loadStaticPlugins();
    loadPlugins(nullptr);
}

FilterFactory::~FilterFactory() = default;

std::pair<DeviceType, std::string_view> FilterFactory::splitTypeName(std::string_view typeName) noexcept {
    for (const DevicePrefix& entry : devicePrefixes) {
        if (typeName.starts_with(entry.prefix)) {
            return {entry.device, typeName.substr(entry.prefix.size())};
        }
    }
    return {DeviceType::undefined, typeName};
}

std::unique_ptr<Filter, FilterRelease> FilterFactory::create(DeviceType device,
                                                             std::string_view interfaceName,
                                                             const char* name) const {
    Creator creator = find(impl_->staticFilters, device, interfaceName);
    if (creator == nullptr) {
        creator = find(impl_->dynamicFilters, device, interfaceName);
    }
    std::unique_ptr<Filter, FilterRelease> filter(creator != nullptr ? creator() : nullptr);
    if (filter != nullptr && name != nullptr) {
        filter->setName(name);
    }
    return filter;
}

Filter* FilterFactory::create(std::string_view typeName, const char* name) const {
    const auto [device, interfaceName] = splitTypeName(typeName);
    return create(device, interfaceName, name).release();
}

bool FilterFactory::registerStatic(std::string_view typeName, Creator creator) {
    const auto [device, interfaceName] = splitTypeName(typeName);
    return add(impl_->staticFilters, device, interfaceName, creator);
}

bool FilterFactory::registerDynamic(std::string_view typeName, Creator creator) {
    const auto [device, interfaceName] = splitTypeName(typeName);
    return add(impl_->dynamicFilters, device, interfaceName, creator);
}

EnumFlags<DeviceType> FilterFactory::getSupportedDeviceTypes(std::string_view interfaceName) const {
    EnumFlags<DeviceType> devices;
    for (const Registry* registry : {&impl_->staticFilters, &impl_->dynamicFilters}) {
        const auto entry = registry->find(interfaceName);
        if (entry != registry->end()) {
            for (const auto& [device, creator] : entry->second) {
                devices |= device;
            }
        }
    }
    return devices;
}

std::vector<std::string> FilterFactory::listFilters() const {
    std::vector<std::string> names;
    names.reserve(impl_->staticFilters.size() + impl_->dynamicFilters.size());
    for (const Registry* registry : {&impl_->staticFilters, &impl_->dynamicFilters}) {
        for (const auto& [name, creators] : *registry) {
            names.push_back(name);
        }
    }
    return names;
}

void FilterFactory::loadStaticPlugins() {
    // The built-in implementations; the table grows as the filters land.
    add(impl_->staticFilters, DeviceType::undefined, BufferSinkFilter::getInterfaceName(),
        &BufferSinkFilter::create);
}

std::error_code FilterFactory::allowPluginFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::string message;
    std::filesystem::path resolved = resolvePluginPath(folder, error, message);
    if (!error && !std::filesystem::is_directory(resolved, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
        message = "it is no folder";
    }
    if (!error) {
        error = checkPluginOwnership(resolved, message);
    }
    if (error) {
        MORVA_LOG_ERROR("Plug-in folder '{}' is not allowed: {}", folder.string(), message);
        return error;
    }
    if (std::find(impl_->allowedFolders.begin(), impl_->allowedFolders.end(), resolved) ==
        impl_->allowedFolders.end()) {
        impl_->allowedFolders.push_back(std::move(resolved));
    }
    return {};
}

std::vector<std::filesystem::path> FilterFactory::getPluginFolders() const {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const std::filesystem::path defaultFolder = defaultPluginFolder();
    if (!defaultFolder.empty()) {
        std::filesystem::path resolved = std::filesystem::canonical(defaultFolder, error);
        if (!error) {
            folders.push_back(std::move(resolved));
        }
    }
    folders.insert(folders.end(), impl_->allowedFolders.begin(), impl_->allowedFolders.end());
    return folders;
}

PluginLoadReport FilterFactory::loadPlugins(const char* folder) {
    PluginLoadReport report;
    const std::filesystem::path requested =
        folder != nullptr ? std::filesystem::path(folder) : defaultPluginFolder();
    if (folder == nullptr && (requested.empty() || !std::filesystem::exists(requested))) {
        return report;  // no default folder: nothing to load
    }
    auto refuseFolder = [&](std::error_code error, const std::string& reason) {
        report.error = error;
        report.message = fmt::format("Plug-in folder '{}' is refused: {}", requested.string(), reason);
        MORVA_LOG_ERROR("{}", report.message);
        return std::move(report);
    };
    std::error_code error;
    std::string message;
    const std::filesystem::path resolved = resolvePluginPath(requested, error, message);
    if (error) {
        return refuseFolder(error, message);
    }
    const std::vector<std::filesystem::path> trusted = getPluginFolders();
    if (std::find(trusted.begin(), trusted.end(), resolved) == trusted.end()) {
        return refuseFolder(
            std::make_error_code(std::errc::operation_not_permitted),
            "it is neither the plugins folder beside the executable nor a folder the application allowed");
    }
    if ((error = checkPluginOwnership(resolved, message))) {
        return refuseFolder(error, message);
    }

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(resolved, error)) {
        if (entry.path().extension() == ".so") {
            files.push_back(entry.path());
        }
    }
    if (error) {
        return refuseFolder(error, "it cannot be listed: " + error.message());
    }
    std::sort(files.begin(), files.end());  // a stable order, whatever the file system lists
    for (const std::filesystem::path& file : files) {
        impl_->loadLibrary(*this, resolved, file, report);
    }
    return report;
}

}  // namespace morva::filterChain
