#include <image/system_init.h>

#include <formats/format_factory.h>
#include <morva/filesystem.h>
#include <morva/path.h>

#include <utility>

namespace morva::image {

SystemInit& SystemInit::instance() {
    static SystemInit systemInit;
    return systemInit;
}

SystemInit::SystemInit() {
    resetSystemPath();
}

void SystemInit::setSystemPath(std::string path) {
    if (path.empty()) {
        path.push_back('.');  // not = ".": GCC 12 takes that replace for an overlapping copy (-Wrestrict)
    }
    path_ = filesystem::enforceEndingSlash(std::move(path), PathFormat::generic);
    formats::FormatFactory::setFormatsGlobalSystemPath(path_);
}

void SystemInit::resetSystemPath() {
    path_.clear();
    formats::FormatFactory::setFormatsGlobalSystemPath(path_);
}

std::string SystemInit::getSystemPath() const {
    return path_;
}

}  // namespace morva::image
