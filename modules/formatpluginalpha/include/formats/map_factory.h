#pragma once
// The process-wide registry of detector maps by name. Thread-safe; a name, once registered, keeps its
// creator.

#include <formats/map.h>

#include <memory>

namespace morva::formats {

class MapFactory {
public:
    using Creator = Map* (*)();

    static MapFactory& instance();
    static MapFactory& Instance() { return instance(); }

    // False, changing nothing, when the name is taken.
    bool registerStatic(const char* name, Creator creator);
    // Null for an unknown name; else a new map the caller owns.
    Map* create(const char* name) const;

    MapFactory(const MapFactory&) = delete;
    MapFactory& operator=(const MapFactory&) = delete;

private:
    MapFactory();
    ~MapFactory();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace morva::formats
