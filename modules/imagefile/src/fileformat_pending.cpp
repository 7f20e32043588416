// Makers of the formats that are not built into the library yet: their modes answer "unsupported" until
// each format's own source defines its maker (and its definition here is removed).

#include <imagefile/fileformat.h>

namespace VEXO {


}  // namespace VEXO
