#pragma once
// Result nodes a function keeps open to publish into: an array of handles beside a table of their names,
// bound by name below the function's node.

#include <span>

#include <imagefile/measurement/measure_func.h>
#include <vexo/resource.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>

// Opens each named child of node into its slot, closing what the slot held; a missing child leaves its slot.
void BindHeldNodes(VEXO::CResource* node, std::span<const char* const> names,
                   std::span<VEXO::CServerResource*> held);
void CloseHeldNodes(std::span<VEXO::CServerResource*> held);
// Takes other's nodes in place of the held ones (open counts only).
void PassHeldNodes(std::span<VEXO::CServerResource*> held, std::span<VEXO::CServerResource* const> other);
// Rebinds held nodes to the function's node in its current image (below the measurement part, the folder,
// the type's one when null, and the id): the tree's code when that node cannot be opened, the held nodes then
// untouched.
VEXO::RESULT RebindHeldNodes(const CMeasureFunc& func, std::span<const char* const> names,
                             std::span<VEXO::CServerResource*> held, const char* folder = nullptr);
// Writes a result value into a held node; notify false stores it without telling subscribers. A null node is
// skipped.
void WriteResult(VEXO::CServerResource* node, const VEXO::CResourceValue& value, bool notify);
