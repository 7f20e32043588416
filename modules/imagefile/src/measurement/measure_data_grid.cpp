// The measurement grid: columns, rows and a mask of one bit per cell, and the map of one byte per image
// pixel that the shapes read to leave out the pixels of unset cells.

#include <imagefile/measurement/measure_data.h>

#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_tree.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>

using VEXO::RESULT;

namespace {

std::size_t MaskBytesFor(std::uint16_t cols, std::uint16_t rows) {
    return (static_cast<std::size_t>(cols) * rows + 7) / 8;
}

}  // namespace

void CMeasureData::GetGridDim(std::uint16_t& cols, std::uint16_t& rows) const {
    cols = mGridCols;
    rows = mGridRows;
}

bool CMeasureData::CheckGridValid() {
    mGridValid = mGridCols != 0 && mGridRows != 0 && mGridMask.size() >= MaskBytesFor(mGridCols, mGridRows);
    return mGridValid;
}

RESULT CMeasureData::ApplyGridRule() {
    if (!CheckGridValid()) {
        return VEXO::RES_OK;
    }
    const RESULT result = CreateGridMap();
    mGridValid = result == VEXO::RES_OK;
    return result;
}

RESULT CMeasureData::SetGridDim(std::uint16_t cols, std::uint16_t rows) {
    mGridCols = cols;
    mGridRows = rows;
    ApplyGridRule();
    return VEXO::RES_OK;
}

RESULT CMeasureData::SetGridMask(const std::uint8_t* mask, std::uint16_t length) {
    if (mask == nullptr || length == 0) {
        return VEXO::ERR_BAD_DATA;
    }
    mGridValid = false;
    mGridMask.assign(mask, mask + length);
    return ApplyGridRule();
}

bool CMeasureData::GetGridMaskVal(std::uint16_t col, std::uint16_t row) const {
    const std::size_t cell = static_cast<std::size_t>(mGridCols) * row + col;
    return cell / 8 < mGridMask.size() && (mGridMask[cell / 8] >> (cell % 8) & 1u) != 0;
}

RESULT CMeasureData::CreateGridMap() {
    if (mGridCols == 0 || mGridRows == 0 || mGridMask.size() < MaskBytesFor(mGridCols, mGridRows)) {
        return VEXO::ERR_BAD_DATA;
    }
    const VEXO::CVexoRect image = ImageRect();
    const auto width = static_cast<std::size_t>(image.IsEmpty() ? 0 : image.Width());
    const auto height = static_cast<std::size_t>(image.IsEmpty() ? 0 : image.Height());
    // A cell narrower or lower than one pixel has no band to map.
    if (width < mGridCols || height < mGridRows) {
        return VEXO::ERR_BAD_DATA;
    }
    const std::size_t bandX = width / mGridCols;
    const std::size_t bandY = height / mGridRows;
    std::vector<std::uint8_t> map(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t cell = mGridCols * (y / bandY) + x / bandX;
            map[y * width + x] = cell / 8 < mGridMask.size() && (mGridMask[cell / 8] >> (cell % 8) & 1u) != 0;
        }
    }
    mGridMap = std::move(map);
    return VEXO::RES_OK;
}

RESULT CMeasureData::SyncContent(const VEXO::CResourcePath& prefix) {
    VEXO::CServerResource* node = GetPartNode();
    VEXO::CResourceTree* tree = node != nullptr ? node->GetTree() : nullptr;
    VEXO::CResourcePath path;
    if (tree == nullptr || tree->GetAbsolutePath(node, path) != VEXO::RES_OK ||
        path.Insert(prefix) != VEXO::RES_OK) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (tree->OpenResource(path, mirror.out()) != VEXO::RES_OK || !mirror) {
        return VEXO::RES_OK;
    }
    const auto child = [&mirror](const char* name, VEXO::CResourceValue& value) {
        VEXO::OpenedNode found;
        return mirror->OpenChild(VEXO::CResourcePath(name), found.out()) == VEXO::RES_OK && found &&
               found->Get(value) == VEXO::RES_OK;
    };
    VEXO::CResourceValue value;
    if (child("gridCols", value)) {
        mGridCols = static_cast<std::uint16_t>(value.GetInt());
        ApplyGridRule();
    }
    if (child("gridRows", value)) {
        mGridRows = static_cast<std::uint16_t>(value.GetInt());
        ApplyGridRule();
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (child("gridMask", value) &&
        value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) == VEXO::RES_OK &&
        size < 0x10000) {
        SetGridMask(reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::uint16_t>(size));
    }
    return VEXO::RES_OK;
}
