#pragma once
// The measurement-data part's own nodes beside the function folders: the grid ("gridValid", "gridCols",
// "gridRows", "gridMask") and "activeGlobal", which switches every function through its own "active" node.

#include <imagefile/system_image/system_image_types.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
}  // namespace VEXO

class CSystemImageContainer;

// Adds the five nodes below the part's node; nodes that are there already (an image initialised again) are
// kept. Answers the first failure other than a name already taken.
VEXO::RESULT AddMeasureDataNodes(VEXO::CServerResource* node, CSystemImageContainer* container,
                                 SYSIMG_TYPE_T imageType);
