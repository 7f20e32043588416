#pragma once
// Reading a function's mirror subtree (prefix + the absolute path of its node) when its content is synced.
// What is read there goes through the same checks as the function's setters before it is stored.

#include <span>

#include <imagefile/measurement/measure_func.h>
#include <vexo/opened_node.h>
#include <vexo/resource.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>

// Opens the mirror of the function's node: prefix + the node's absolute path. False without one.
bool OpenMirror(const CMeasureFunc& func, const VEXO::CResourcePath& prefix, VEXO::OpenedNode& mirror);
// The same for any marker's node (null: false).
bool OpenNodeMirror(VEXO::CServerResource* own, const VEXO::CResourcePath& prefix, VEXO::OpenedNode& mirror);
// Reads child name of node; false when it is missing or unreadable.
bool ReadChild(VEXO::CResource* node, const char* name, VEXO::CResourceValue& value);
// Reads the children named (in order) as integers into values; a missing or unreadable child keeps its value.
void ReadIntChildren(VEXO::CResource* node, std::span<const char* const> names, std::span<int> values);
// Applies the child "prioRes" to func when it names a result.
void ReadPrioRes(VEXO::CResource* node, CMeasureFunc& func);
