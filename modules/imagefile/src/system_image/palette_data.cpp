// The palette part: one record of header and colour table, replaced whole on every insertion.

#include <imagefile/system_image/palette_data.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <imagefile/radiometry/palette.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/system_image/palette_instr.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr std::uint16_t kSwappedPattern = 0x3500;
// useUnderOverflow of a revision-103 record, which had no meaningful one: both limits.
constexpr std::uint8_t kUnderOverflowOf103 = 3;

std::uint16_t ReadU16(const unsigned char* bytes, std::size_t offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Exchanges the second and third byte of every colour entry the record holds.
void ExchangeColorBytes(unsigned char* record, unsigned size) {
    if (size < records::kPaletteHeaderSize) {
        return;
    }
    const std::size_t entries =
        std::min<std::size_t>(ReadU16(record, offsetof(PALETTE_DATA_T, noOfColors)),
                              (size - records::kPaletteHeaderSize) / records::kPaletteColorSize);
    unsigned char* color = record + records::kPaletteHeaderSize;
    for (std::size_t n = 0; n < entries; ++n, color += records::kPaletteColorSize) {
        std::swap(color[1], color[2]);
    }
}

// A copy of size bytes into storage, reusing it when it has that size already.
void CopyInto(std::unique_ptr<unsigned char[]>& storage, unsigned& storageSize, const unsigned char* bytes,
              unsigned size) {
    if (!storage || storageSize != size) {
        storage = std::make_unique<unsigned char[]>(size);
        storageSize = size;
    }
    std::memcpy(storage.get(), bytes, size);
}

}  // namespace

CPaletteData::CPaletteData() = default;

CPaletteData::~CPaletteData() {
    VEXO::CloseServerResource(mPaletteDataNode);
}

RESULT CPaletteData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                          const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                          CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mRecord.reset();
    mSize = 0;
    mPushed.reset();
    mPushedSize = 0;
    RESULT result = SetDefault();
    result |= CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CloseServerResource(mPaletteDataNode);
    result |= CreateSubtree(0, LOCK_SYSIMG_LOCK, "paletteData", records::kMetaPaletteData, &mPaletteDataNode);
    if (node == nullptr || result != VEXO::RES_OK) {
        return result;
    }
    if (mPaletteDataNode == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    result = VEXO::AddChild(node, new CResSysimgPaletteLoad("readFile"));
    return result |
           VEXO::AddChild(mPaletteDataNode, new CResSysimgPaletteColors("colors", container, imageType));
}

RESULT CPaletteData::Unload() {
    const RESULT result = CSystemImagePart::Unload();
    VEXO::CloseServerResource(mPaletteDataNode);
    mRecord.reset();
    mSize = 0;
    mPushed.reset();
    mPushedSize = 0;
    return result;
}

RESULT CPaletteData::SetDefault() {
    VEXO::CPalette palette;
    RESULT result = palette.DefaultRamp();
    if (result != VEXO::RES_OK) {
        return result;
    }
    CResourceValue value;
    result = palette.GetAsResourceValue(value, CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    return InsertDataBlock(value, LOCK_NOTIFY_NONE);
}

RESULT CPaletteData::SetInvalid() {
    return SetDefault();
}

void CPaletteData::Trace(unsigned revision) const {
    if (mTraceConversions) {
        mDoPrint(0, "Convert from PALETTE_DATA_T_%u", revision);
    }
}

void CPaletteData::ConvertFrom103(unsigned char* record, unsigned size) {
    if (size < records::kPaletteHeaderSize) {
        return;
    }
    record[offsetof(PALETTE_DATA_T, useUnderOverflow)] = kUnderOverflowOf103;
    ConvertFrom104(record, size);
}

void CPaletteData::ConvertFrom104(unsigned char* record, unsigned size) {
    ExchangeColorBytes(record, size);
}

RESULT CPaletteData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    char* raw = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT taken = value.GetTransparent(&raw, size, revision, CResourceValue::COPY_OWN);
    if (taken != VEXO::RES_OK) {
        return taken;
    }
    std::unique_ptr<unsigned char[]> copy(reinterpret_cast<unsigned char*>(raw));
    if (!copy || size < records::kPaletteHeaderSize || !records::IsPaletteDataRevision(revision)) {
        SetDefault();
        return VEXO::ERR_BAD_DATA;
    }
    if (ReadU16(copy.get(), records::kPaletteDataSwapPatternOffset) == kSwappedPattern) {
        EndianSwapStruct(copy.get(), records::kPaletteHeaderSize, records::kMetaPaletteData);
    }
    const std::uint16_t colors = ReadU16(copy.get(), offsetof(PALETTE_DATA_T, noOfColors));
    if (size != records::PaletteDataSize(colors)) {
        return VEXO::ERR_BAD_DATA;
    }
    mRecord = std::move(copy);
    mSize = size;
    if (revision == 103) {
        Trace(103);
        mRecord[offsetof(PALETTE_DATA_T, useUnderOverflow)] = kUnderOverflowOf103;
    }
    if (revision == 103 || revision == 104) {
        Trace(104);
        ConvertFrom104(mRecord.get(), mSize);
    }
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CPaletteData::ExtractDataBlock(CResourceValue& value, unsigned version, EXTRACT_STATE_T /*state*/) {
    if (!mRecord) {
        return VEXO::ERR_BAD_DATA;
    }
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    const auto* bytes = reinterpret_cast<const char*>(mRecord.get());
    if (version == 0) {
        return value.Set(bytes, mSize, CResourceValue::COPY_OWN, records::kPaletteDataRevision);
    }
    if (version != records::kPaletteDataFileRevision) {
        return VEXO::ERR_BAD_DATA;
    }
    std::vector<unsigned char> old(mRecord.get(), mRecord.get() + mSize);
    Trace(records::kPaletteDataFileRevision);
    ExchangeColorBytes(old.data(), mSize);
    return value.Set(reinterpret_cast<const char*>(old.data()), mSize, CResourceValue::COPY_OWN,
                     records::kPaletteDataFileRevision);
}

RESULT CPaletteData::Push() {
    if (!mRecord) {
        return VEXO::ERR_BAD_DATA;
    }
    CopyInto(mPushed, mPushedSize, mRecord.get(), mSize);
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CPaletteData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    if (!mPushed) {
        return VEXO::ERR_BAD_DATA;
    }
    CopyInto(mRecord, mSize, mPushed.get(), mPushedSize);
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CPaletteData::PrintData(unsigned indent, Printer printer) {
    if (printer == nullptr) {
        printer = mDoPrint;
    }
    if (!mRecord) {
        return VEXO::ERR_BAD_DATA;
    }
    printer(indent, "PALETTE_DATA_T {");
    auto* bytes = reinterpret_cast<char*>(mRecord.get());
    RESULT result = CSystemImagePart::PrintData(indent + 1, bytes, records::kMetaPaletteData, printer);
    printer(indent, "};");
    const SI_STRUCT_METADATA_T colors{"palette data", SI_UCHAR, 0,
                                      static_cast<std::uint32_t>(mSize - records::kPaletteHeaderSize)};
    if (colors.count != 0) {
        result |= PrintDataTyped(std::uint8_t{}, indent, "%u", "UCHAR", bytes + records::kPaletteHeaderSize,
                                 colors, printer);
    }
    return result;
}
