#include "measure_record_fuzz.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource_tree.h>

#include "measure_geometry_fuzz.h"

namespace measure_fuzz {

namespace {

constexpr std::uint16_t kWidth = 32;
constexpr std::uint16_t kHeight = 24;

// The image whose measurement part reads one input. The process-wide settings (counts, options) are set
// once, when the image is made; the fuzz target reuses one image and brings its part back to the snapshot
// taken after Init before every input, so each input starts from the same part as if made afresh.
struct Image {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CMeasureData* part = nullptr;
    // Declared after the image: its copies hold references on the image's nodes.
    CMeasureData::Snapshot fresh;

    Image() {
        std::vector<std::uint16_t> signals(kWidth * kHeight);
        for (std::size_t i = 0; i < signals.size(); ++i) {
            signals[i] = static_cast<std::uint16_t>(8000 + 11 * i);
        }
        // The counts are process-wide and only grow: they start from the defaults (the stand-alone set-up
        // raises them).
        CMeasureData::ResetProcessSettings();
        for (unsigned type = MFUNC_SPOT; type < CMeasureData::kTypeCount; ++type) {
            CMeasureData::SetMFuncCount(static_cast<MFUNC_TYPE_T>(type), 2);
        }
        Check(RecallImage(images, kWidth, kHeight, signals) == VEXO::RES_OK);
        part = images.GetCurrentSysimg()->GetMeasureData();
        Check(part != nullptr);
        Check(part->TakeSnapshot(fresh) == VEXO::RES_OK);
    }

    void Reset() { Check(part->RestoreSnapshot(fresh) == VEXO::RES_OK); }
};

Image& TheImage() {
    static Image image;
    return image;
}

VEXO::RESULT Read(CMeasureData& part, const char* bytes, std::size_t size, unsigned version) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    value.Set(bytes, static_cast<unsigned>(size), VEXO::CResourceValue::COPY_OWN, version);
    return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
}

void FillAllShapes(CMeasureData& part) {
    bool active = false;
    CMSpot* spot = part.GetMSpot(1, active);
    spot->SetActive(true);
    spot->SetPos(3, 4);
    spot->SetLabel(L"spot labelled past fifteen chars");
    spot->SetReference(true);
    spot->SetReferenceTemp(VEXO::CTemperature(300.0));
    CMBox* box = part.GetMBox(2, active);
    box->SetActive(true);
    box->SetPos(2, 2, 5, 3);
    const unsigned char mask[2] = {0x5A, 0x3};
    box->SetFreeFormMask(mask, 2);
    part.GetMCircle(1, active)->SetActive(true);
    part.GetMCircle(1, active)->SetPos(15, 12, 4);
    CMLine* line = part.GetMLine(1, active);
    line->SetActive(true);
    line->SetPos(2, 3, 20, 3, 5);
    CMPolyLine* poly = part.GetMPolyLine(1, active);
    poly->SetActive(true);
    const MF_POLYPT_FUNC_DEF_DATA_T points[] = {{1, 1}, {20, 1}, {20, 15}};
    poly->SetPointsData(points, 3);
    poly->SetCurPos(9);
    const YCBCR_T colour{100, 110, 120};
    CMIsotherm* iso = part.GetMIsotherm(1, active);
    iso->SetActive(true);
    iso->SetIsotherm(MFISO_ABOVE, MFISO_ATTR_KEEP, MFISO_YCBCR, &colour, 9000, 8500, false);
    CMIsotherm* isoT = part.GetMIsotherm(2, active);
    isoT->SetActive(true);
    isoT->SetIsothermT(MFISO_BELOW, MFISO_ATTR_KEEP, MFISO_RED, nullptr, 290.0f, 280.0f, false);
    CMRef* ref = part.GetMRef(1, active);
    ref->SetActive(true);
    ref->SetRefVal(305.5f, false);
    CMDiff* diff = part.GetMDiff(1, active);
    diff->SetActive(true);
    diff->SetTerm(0, MFUNC_SPOT, 1, MFR_VALUE);
    diff->SetTerm(1, MFUNC_REFTEMP, 1, MFR_VALUE);
    part.SetGridDim(4, 2);
    const std::uint8_t grid = 0xA5;
    part.SetGridMask(&grid, 1);
}

// A one-spot record turned into the other byte order.
void SwapSpotRecord(std::vector<char>& record) {
    auto* p = reinterpret_cast<unsigned char*>(record.data());
    MEASFUNC_HDR_T header{};
    std::memcpy(&header, p + sizeof(MEASURE_HDR_T), sizeof header);
    EndianSwapStruct(p, sizeof(MEASURE_HDR_T), records::kMetaMeasureHdr);
    EndianSwapStruct(p + 12, sizeof(MEASFUNC_HDR_T), records::kMetaMeasFuncHdr);
    EndianSwapStruct(p + 48, sizeof(MF_SPOT_FUNC_DEF_DATA_T), records::kMetaSpotDef);
    for (unsigned i = 0; i < header.labelSize; i += 2) {
        SwapShort(p + 52 + i);
    }
}

}  // namespace

std::vector<char> WriteRecord(CMeasureData& part) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    if (part.ExtractDataBlock(value, 0u, EXTRACT_STATE_T{0}) != VEXO::RES_OK) {
        return {};
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    Check(value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE) == VEXO::RES_OK);
    return std::vector<char>(bytes, bytes + size);
}

std::vector<char> WithoutDumpTimes(std::vector<char> record) {
    static constexpr std::string_view kStamp = "# Generated at ";
    const std::string_view text(record.data(), record.size());
    for (std::size_t at = text.find(kStamp); at != std::string_view::npos; at = text.find(kStamp, at)) {
        for (at += kStamp.size(); at < record.size() && record[at] != '\r' && record[at] != '\n'; ++at) {
            record[at] = '0';
        }
    }
    return record;
}

std::vector<char> SampleRecordInput(SampleRecord sample, std::uint16_t version, bool swapped) {
    Image image;
    CMeasureData& part = *image.part;
    if (sample == kSampleAllShapes) {
        FillAllShapes(part);
    } else {
        bool active = false;
        CMSpot* spot = part.GetMSpot(1, active);
        spot->SetActive(true);
        spot->SetPos(7, 9);
        spot->SetLabel(L"\u00e9t\u00e9");
        spot->SetLocalEmissivity(0.5f);
    }
    std::vector<char> record = WriteRecord(part);
    if (swapped && sample == kSampleSpot) {
        SwapSpotRecord(record);
    }
    // Sized once: growing a two-byte vector by the record trips GCC 12's array-bounds check in release
    // builds.
    std::vector<char> input(record.size() + 2);
    input[0] = static_cast<char>(version & 0xFF);
    input[1] = static_cast<char>(version >> 8);
    std::copy(record.begin(), record.end(), input.begin() + 2);
    return input;
}

int FuzzMeasureRecordRead(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    Image& image = TheImage();
    image.Reset();
    CMeasureData& part = *image.part;
    const unsigned version = data[0] | (data[1] << 8);
    if (Read(part, reinterpret_cast<const char*>(data + 2), size - 2, version) != VEXO::RES_OK) {
        return 0;
    }
    const std::vector<char> second = WriteRecord(part);
    if (second.empty()) {
        return 0;
    }
    Check(Read(part, second.data(), second.size(), records::kMeasureRecordVersion) == VEXO::RES_OK);
    Check(WithoutDumpTimes(WriteRecord(part)) == WithoutDumpTimes(second));
    return 0;
}

}  // namespace measure_fuzz
