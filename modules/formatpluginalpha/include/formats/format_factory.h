#pragma once
// The process-wide registry of formats by name. The first name registered becomes the default for good.
// Registration and creation may run on any thread; a creator runs outside the registry's lock.

#include <formats/format.h>

#include <morva/functional.h>

#include <memory>
#include <string>

namespace morva::formats {

class FormatFactory {
public:
    using Creator = move_only_function<std::unique_ptr<Format>()>;

    static FormatFactory& instance();

    // Stores the creator under the name and returns the one it replaced (empty when the name was new).
    // std::invalid_argument "name must not be empty".
    Creator registerStatic(const std::string& name, Creator creator);
    // Null for an unknown name; a name registered with an empty creator throws std::bad_function_call.
    std::unique_ptr<Format> create(const std::string& name) const;
    // std::logic_error "Could not create Format" when the default gives nothing.
    std::unique_ptr<Format> createDefault() const;

    // The root directory of the format plug-ins; empty until set.
    static void setFormatsGlobalSystemPath(const std::string& path);
    static std::string formatsGlobalSystemPath();

    FormatFactory(const FormatFactory&) = delete;
    FormatFactory& operator=(const FormatFactory&) = delete;

private:
    FormatFactory();
    ~FormatFactory();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace morva::formats
