#include <filter_chain/buffer.h>

namespace morva::filterChain {

// Out of line so the class has one home for its virtual table.
Buffer::~Buffer() = default;

}  // namespace morva::filterChain
