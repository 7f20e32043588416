#include <filter_chain/filter.h>

namespace morva::filterChain {

// Out of line so the class has one home for its virtual table.
Filter::~Filter() = default;

}  // namespace morva::filterChain
