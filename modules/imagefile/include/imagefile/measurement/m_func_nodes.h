#pragma once
// The definition and control nodes of a measurement function. A node keeps no pointer to its function: each
// access looks the function up by type and id in its record (the one given, else the measurement part of the
// container's image), so a node whose function was removed answers ERR_NOT_FOUND instead of touching freed
// memory. Reads take the image's read lock, writes its write lock; control writes only read the image.

#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/system_image/system_image_types.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
class OpenedNode;
}  // namespace VEXO

class CMeasureFunc;
class CSystemImageContainer;

// Attribute words of the definition, control and read-only nodes.
inline constexpr unsigned kMFuncDefAttr = 0x445333;
inline constexpr unsigned kMFuncControlAttr = 0x404003;
inline constexpr unsigned kMFuncReadOnlyAttr = 0x400111;

// Where a node finds its function.
struct MFuncNodeRef {
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    IMeasureRecord* record = nullptr;
    CSystemImageContainer* container = nullptr;
    SYSIMG_TYPE_T imageType = SYSIMG_TYPE_FIRST;

    // The given record, else the container's; null when neither.
    IMeasureRecord* Record() const;
    CMeasureFunc* Find() const;
};

// "calcMask" limit of AddMFuncDefNodes: the one the function's type is known to have (spot, box), else none.
inline constexpr int kMFuncTypeCalcMaskLimit = -1;

// Adds the named definition nodes ("x", "y", "active", "calcMask", "label", ...; see the table in the
// source) below node in the order given; an unknown name is skipped. The coordinate nodes carry the limits
// given, "calcMask" the limits 0..calcMaskLimit (the shape's valid mask), "prioRes" and "referenceType" the
// names the shape type offers (the first one their initial text). Answers the first failure to add a node.
VEXO::RESULT AddMFuncDefNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, const char* const* names,
                              unsigned count, int limitX = 0, int limitY = 0,
                              int calcMaskLimit = kMFuncTypeCalcMaskLimit);

// Adds "preCalc", "finalCalc" and "commitResult". "preCalc" takes the path of a node whose binary value is
// the raw pixel block; a block smaller than the frame (width x height x 2 bytes) is refused with
// ERR_BAD_DATA before the function reads it.
VEXO::RESULT AddMFuncControlNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref);
// Adds the one control node of that name (ERR_BAD_PARAMETER for another name): for a shape that puts its own
// variant of one of them between the others.
VEXO::RESULT AddMFuncControlNode(VEXO::CServerResource* node, const MFuncNodeRef& ref, const char* name);
// What writing "finalCalc" runs: the function's FinalCalc with its image's converter and the record's list,
// under the image's read lock.
VEXO::RESULT RunMFuncFinalCalc(const MFuncNodeRef& ref);
// Adds the geometric shapes' "referenceTempDelta" and the "minRect" folder with "x1", "y1", "x2", "y2".
VEXO::RESULT AddMFuncRectNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref);

// Opens the node "<folder>.<id>" below a part (the measurement part unless told) of the container's image of
// that type:
// ERR_NOT_FOUND without that part, else the failure of opening the node.
VEXO::RESULT OpenMFuncImageNode(CSystemImageContainer* container, SYSIMG_TYPE_T imageType, const char* folder,
                                unsigned id, VEXO::OpenedNode& node,
                                SYSIMG_PART_NAME_T part = SYSIMG_MEASURE_DATA);
