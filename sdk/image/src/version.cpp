#include <image/version.h>

namespace morva::image {

const char* getVersion() noexcept {
    return TKV_VERSION_TEXT;
}

const char* getCommitHash() noexcept {
    return TKV_COMMIT_HASH;
}

}  // namespace morva::image
