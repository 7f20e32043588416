#include <formats/format_factory.h>

#include <morva/annotated_mutex.h>

#include <map>
#include <stdexcept>

namespace morva::formats {

struct FormatFactory::Impl {
    mutable Mutex mutex;
    std::string defaultName MORVA_GUARDED_BY(mutex);
    // Shared, so that create can call a creator outside the lock while a registration replaces it.
    std::map<std::string, std::shared_ptr<Creator>> creators MORVA_GUARDED_BY(mutex);

    std::shared_ptr<Creator> find(const std::string& name) const {
        MutexLock lock(mutex);
        const auto found = creators.find(name);
        return found == creators.end() ? nullptr : found->second;
    }
};

namespace {

Mutex systemPathMutex;
std::string systemPath MORVA_GUARDED_BY(systemPathMutex);

}  // namespace

FormatFactory::FormatFactory() : impl_(std::make_unique<Impl>()) {}

FormatFactory::~FormatFactory() = default;

FormatFactory& FormatFactory::instance() {
    static FormatFactory factory;
    return factory;
}

FormatFactory::Creator FormatFactory::registerStatic(const std::string& name, Creator creator) {
    if (name.empty()) {
        throw std::invalid_argument("name must not be empty");
    }
    auto stored = std::make_shared<Creator>(std::move(creator));
    MutexLock lock(impl_->mutex);
    if (impl_->defaultName.empty()) {
        impl_->defaultName = name;
    }
    std::shared_ptr<Creator>& slot = impl_->creators[name];
    Creator replaced;
    if (slot) {
        // Registration comes before formats are made: nobody runs the old creator while it is handed back.
        replaced = std::move(*slot);
    }
    slot = std::move(stored);
    return replaced;
}

std::unique_ptr<Format> FormatFactory::create(const std::string& name) const {
    const std::shared_ptr<Creator> creator = impl_->find(name);
    if (!creator) {
        return nullptr;
    }
    return (*creator)();
}

std::unique_ptr<Format> FormatFactory::createDefault() const {
    std::string name;
    {
        MutexLock lock(impl_->mutex);
        name = impl_->defaultName;
    }
    std::unique_ptr<Format> format = create(name);
    if (!format) {
        throw std::logic_error("Could not create Format");
    }
    return format;
}

void FormatFactory::setFormatsGlobalSystemPath(const std::string& path) {
    MutexLock lock(systemPathMutex);
    systemPath = path;
}

std::string FormatFactory::formatsGlobalSystemPath() {
    MutexLock lock(systemPathMutex);
    return systemPath;
}

}  // namespace morva::formats
