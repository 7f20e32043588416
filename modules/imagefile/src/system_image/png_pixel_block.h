#pragma once
// PNG-compressed pixel blocks of the overlay and colour-scheme parts: expansion, compression and a geometry
// change applied between the two.

#include <functional>
#include <vector>

#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

namespace sysimg {

using PixelBlock = std::vector<unsigned char>;
// One geometry change of a raw block held in source into destination (Part of pixel_transform.h).
using BlockTransform = std::function<VEXO::RESULT(const VEXO::CResourceValue&, VEXO::CResourceValue&)>;

// Expands a block of size bytes (geometry record and PNG stream) into a raw block in host order. Width,
// height and pixel size come from the stream's IHDR, not from the record, which only lends its other
// fields: a record claiming another size shapes neither the allocation nor the decoder's writes.
VEXO::RESULT ExpandPngBlock(const unsigned char* block, unsigned size, PixelBlock& raw);

// Compresses a complete raw block (its exact size checked against its record) into record and PNG stream.
VEXO::RESULT CompressPngBlock(const PixelBlock& raw, PixelBlock& compressed);

// Applies transform to a raw block; the result replaces nothing until it succeeded.
VEXO::RESULT TransformRawBlock(const PixelBlock& raw, const BlockTransform& transform, PixelBlock& result);

// True when the block is exactly its record's width x height one-byte pixels and the record (either
// byte order) says pixelSize 1 would fit: the colour-scheme mask's raw form.
bool IsRawMaskBlock(const unsigned char* block, unsigned size);

}  // namespace sysimg
