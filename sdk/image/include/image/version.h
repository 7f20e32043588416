#pragma once
// The library's release number and the source commit it was built from.

namespace morva::image {

// Texts inside the library, valid for its whole life.
const char* getVersion() noexcept;
const char* getCommitHash() noexcept;

}  // namespace morva::image
