#pragma once
// The box's own tree nodes: its coordinates and its free-form mask. Like the other function nodes they find
// the box by type and id on each access, under the image's read lock for reading and write lock for writing.

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/vexo_rect.h>
#include <vexo/resource_value.h>

namespace VEXO {
class CServerResource;
}  // namespace VEXO

// "x", "y", "width", "height" below node, limited to the valid area: x and y to its columns and rows, width
// and height from 1 to its width and height.
VEXO::RESULT AddMBoxCoordNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref,
                               const VEXO::CVexoRect& valid);

// The free-form node of that index ("freeFormMask", "freeFormState", "freeFormCmd", "freeFormAutoResize"),
// not yet added anywhere.
VEXO::CServerResource* MakeMBoxFreeFormNode(int which, const MFuncNodeRef& ref);

// The box's own store of its packed mask into its "freeFormMask" node (the node does not call back into the
// box, whose image lock the caller holds).
VEXO::RESULT PublishMBoxFreeFormMask(VEXO::CServerResource* node, const VEXO::CResourceValue& value);
// Hands text to the subscribers of a "freeFormState" node without storing it.
VEXO::RESULT AnnounceMBoxFreeFormState(VEXO::CServerResource* node, const char* text);
