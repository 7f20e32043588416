// Replacing the part object of one slot of an initialised image.

#include <imagefile/system_image/system_image.h>

VEXO::RESULT CSystemImage::ReplacePart(SYSIMG_PART_NAME_T slot, std::unique_ptr<CSystemImagePart> part) {
    if (slot < 0 || slot >= SYSIMG_PART_COUNT) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    std::unique_ptr<CSystemImagePart>& held = mPartTable[static_cast<std::size_t>(slot)].part;
    if (held != nullptr && held->IsInitialized()) {
        held->Unload();
    }
    held = std::move(part);
    return VEXO::RES_OK;
}
