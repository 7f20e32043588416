// "tagInfo": the records the unknown-data part keeps, as "0x<tag> [<bytes> b]" joined by ", ".

#include <cstdio>
#include <string>

#include <imagefile/image_buffer.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>

#include "sysimg_lock.h"
#include "unknown_data.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

CResSysimgUnknownTags::CResSysimgUnknownTags(const VEXO::CResourcePath& path,
                                             CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_ASCII, RES_READ_WORLD | RES_SUBSCR | RES_NO_IMPL_LOCK),
      mRef{SYSIMG_UNKNOWN_DATA, container, imageType} {}

RESULT CResSysimgUnknownTags::GetImpl(CResourceValue& value) const {
    const SysimgNodeLock lock(mRef.container, mRef.imageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    std::string text;
    if (const auto* unknown = dynamic_cast<const CUnknownData*>(mRef.Part())) {
        const VEXO::CImageBuffer& kept = unknown->GetBuffer();
        for (unsigned index = 0; index < kept.GetNumParts(); ++index) {
            const VEXO::CImageBuffer::PART_T* item = kept.GetPartByIndex(index);
            char entry[40];
            std::snprintf(entry, sizeof entry, "0x%x [%u b]", static_cast<unsigned>(item->mainTag),
                          item->value != nullptr ? item->value->GetSize() : 0u);
            text += text.empty() ? entry : std::string(", ") + entry;
        }
    }
    return value.Set(text.c_str());
}
