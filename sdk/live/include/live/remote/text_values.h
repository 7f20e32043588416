#pragma once
// The two text kinds a remote-control property value can hold. They are distinct types, not plain strings,
// so that a value variant keeps ASCII and Unicode properties apart and a write goes out in the node's kind.

#include <string>

namespace morva::live::remote {

// A text the camera keeps as ASCII.
struct Ascii {
    std::string text;

    friend bool operator==(const Ascii&, const Ascii&) = default;
};

// A text the camera keeps as Unicode, held here as UTF-8.
struct Unicode {
    std::string text;

    friend bool operator==(const Unicode&, const Unicode&) = default;
};

}  // namespace morva::live::remote
