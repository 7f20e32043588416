// The file-mode table: names, radiometric and default-allowed flags. One mode may have several rows;
// lookups by mode take the first.

#include <imagefile/image_buffer.h>

namespace VEXO {

namespace {

using F = CFileFormat;

constexpr CImageBuffer::FORMAT_LOOKUP_T kFormatLookup[] = {
    {F::FILEFORMAT_QVZ, "QVZ", true, false},
    {F::FILEFORMAT_QVZ_PNG, "QVZ+PNG", true, false},
    {F::FILEFORMAT_QVZ_JLS, "QVZ+JLS", true, false},
    {F::FILEFORMAT_QVZ_NO_PIXELS, "QVZ_no_pixels", true, false},
    {F::FILEFORMAT_QVZ, "QVZ_multi", false, false},
    {F::FILEFORMAT_QVZ_JLS_SEQUENCE, "QVZ_jls", false, false},
    {F::FILEFORMAT_QVZ, "QVZ_append", true, false},
    {F::FILEFORMAT_QVZ_VISUAL, "QVZ_visual", false, false},
    {F::FILEFORMAT_QVZ_VISUAL_PNG, "QVZ_visual+PNG", false, false},
    {F::FILEFORMAT_QVZ_DIFF, "QVZ_diff", false, false},
    {F::FILEFORMAT_QVZ_DIFF_PNG, "QVZ_diff+PNG", false, false},
    {F::FILEFORMAT_QVZ_QUANT, "QVZ_quant", false, false},
    {F::FILEFORMAT_JPEG, "JPEG", true, false},
    {F::FILEFORMAT_JPEG_PNG, "JPEG+PNG", true, false},
    {F::FILEFORMAT_JPEG_NO_IR, "JPEG_no_IR", false, true},
    {F::FILEFORMAT_JPEG_NO_PIXELS, "JPEG_no_pixels", true, false},
    {F::FILEFORMAT_JPEG_VISUAL, "JPEG_visual", false, false},
    {F::FILEFORMAT_JPEG_VISUAL, "JPEG_visual_small", false, false},
    {F::FILEFORMAT_JPEG_VISUAL_PREVIEW, "JPEG_visual+preview", false, false},
    {F::FILEFORMAT_JPEG_FUSION, "JPEG_fusion", false, false},
    {F::FILEFORMAT_JPEG_FUSION_PNG, "JPEG_fusion+PNG", false, false},
    {F::FILEFORMAT_JPEG_FUSION_JPG, "JPEG_fusion+JPG", false, false},
    {F::FILEFORMAT_JPEG_FUSION_JPG, "JPEG_fusion_large", false, false},
    {F::FILEFORMAT_JPEG_DIFF, "JPEG_diff", false, false},
    {F::FILEFORMAT_JPEG_DIFF_PNG, "JPEG_diff+PNG", false, false},
    {F::FILEFORMAT_JPEG_QUANT, "JPEG_quant", false, false},
    {F::FILEFORMAT_JPEG_QUANT_DUAL, "JPEG_quant_dual", false, false},
    {F::FILEFORMAT_JPEG_IR_DUAL, "JPEG_IR_dual", true, false},
    {F::FILEFORMAT_BMP_ANN, "BMP+ANN", false, false},
    {F::FILEFORMAT_IR_VISUAL_COMBO, "IR+visual_combo", false, false},
    {F::FILEFORMAT_FUSION_VISUAL_COMBO, "fusion+visual_combo", false, false},
    {F::FILEFORMAT_FUSION_LARGE_COMBO, "fusion+large_combo", false, false},
    {F::FILEFORMAT_PNG, "PNG_no_IR", false, true},
    {F::FILEFORMAT_PNG, "PNG_visual", false, false},
    {F::FILEFORMAT_PNG, "PNG_visual_small", false, false},
    {F::FILEFORMAT_JQD, "JQD", true, false},
    {F::FILEFORMAT_JPEG_PNG, "JPEG_panorama", false, false},
    {F::FILEFORMAT_NONE, nullptr, false, false},
};

}  // namespace

const CImageBuffer::FORMAT_LOOKUP_T* const CImageBuffer::gpFormatLookup = kFormatLookup;
const unsigned CImageBuffer::gFormatLookupCount = sizeof(kFormatLookup) / sizeof(kFormatLookup[0]);

static_assert(sizeof(kFormatLookup) / sizeof(kFormatLookup[0]) == 38, "37 named rows and the end row");

}  // namespace VEXO
