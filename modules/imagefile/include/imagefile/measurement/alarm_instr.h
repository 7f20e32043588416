#pragma once
// Tree leaves of the alarms (alarms.<kind>.<id>.<leaf>). A leaf keeps no copy of the alarm: every get and set
// finds it afresh by type and id in the alarm part of its image, under that image's read or write lock (the
// tree takes no node lock around them), and the subscribers of what a set moved (the indicator isotherm, the
// coverage box, the measurement records) are told after the lock is released. What each leaf reads, writes
// and refreshes is one row of a table; a refusal is answered with its code.

#include <imagefile/measurement/alarm.h>
#include <imagefile/system_image/sysimg_instr.h>

class CResAlarmLeaf : public CResSysimgBase {
public:
    // One row of the leaf table (alarm_instr.cpp).
    struct Spec;

    CResAlarmLeaf(const Spec& spec, ALARM_TYPE_T type, unsigned id, CSystemImageContainer* container,
                  SYSIMG_TYPE_T imageType);

    // ERR_NOT_FOUND (value untouched) without the alarm.
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    // ERR_NOT_FOUND (nothing changed) without the alarm; the alarm's refusal code for a value it does not
    // take.
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    const Spec& mSpec;
    ALARM_TYPE_T mType;
    unsigned mId;
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

// Adds the leaves of the alarm's kind below node (the alarm's own node, just made), in the kind's order.
void AddAlarmLeaves(VEXO::CServerResource* node, ALARM_TYPE_T type, unsigned id,
                    CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
