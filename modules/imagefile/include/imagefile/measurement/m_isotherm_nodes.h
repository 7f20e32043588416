#pragma once
// The isotherm's own tree nodes. Like the common definition nodes they keep no pointer to the isotherm: each
// access looks it up by type and id (a removed isotherm answers ERR_NOT_FOUND) under the image's lock.

#include <imagefile/measurement/m_func_nodes.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
}  // namespace VEXO

// Studio range of the YCbCr components: Y 16..235, Cb and Cr 16..240.
inline constexpr int kIsoColorMin = 16;
inline constexpr int kIsoLumaMax = 235;
inline constexpr int kIsoChromaMax = 240;

// Adds the isotherm's children below node in their order: "active", "type", "attr", "color", "colorY",
// "colorCb", "colorCr", "calcMask", "label", "high", "low", "highT", "lowT" and, unless embedded,
// "changed", "highValid", "lowValid", "preCalc", "finalCalc" (the isotherm's own) and "commitResult". None
// is left open: the isotherm binds the ones it holds by name. Answers the first failure to add a node.
VEXO::RESULT AddIsothermNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, bool embedded);

// The checks the node setters and the mirror reload share. component: 0 Y, 1 Cb, 2 Cr.
bool IsoColorComponentValid(int component, int value);
// A level temperature in Kelvin that a 32-bit float holds.
bool IsoLevelTempValid(double kelvin);
