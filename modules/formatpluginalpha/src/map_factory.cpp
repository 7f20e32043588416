#include <formats/map_factory.h>

#include <morva/annotated_mutex.h>

#include <map>
#include <string>

namespace morva::formats {

struct MapFactory::Impl {
    mutable Mutex mutex;
    std::map<std::string, Creator, std::less<>> creators MORVA_GUARDED_BY(mutex);
};

MapFactory::MapFactory() : impl_(std::make_unique<Impl>()) {}

MapFactory::~MapFactory() = default;

MapFactory& MapFactory::instance() {
    static MapFactory factory;
    return factory;
}

bool MapFactory::registerStatic(const char* name, Creator creator) {
    if (name == nullptr) {
        return false;
    }
    MutexLock lock(impl_->mutex);
    return impl_->creators.try_emplace(name, creator).second;
}

Map* MapFactory::create(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    Creator creator = nullptr;
    {
        MutexLock lock(impl_->mutex);
        const auto found = impl_->creators.find(std::string_view(name));
        if (found == impl_->creators.end()) {
            return nullptr;
        }
        creator = found->second;
    }
    return creator != nullptr ? creator() : nullptr;
}

}  // namespace morva::formats
