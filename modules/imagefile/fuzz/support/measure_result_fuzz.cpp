#include "measure_result_fuzz.h"

#include <cstdlib>

#include <imagefile/image_buffer.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_func_result.h>
#include <imagefile/measurement/measure_result.h>
#include <imagefile/qvz/qvz_format.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource_tree.h>

#include "measure_geometry_fuzz.h"

namespace measure_fuzz {

namespace {

class Writer {
public:
    explicit Writer(bool bigEndian) : mBig(bigEndian) {}
    void Put(int width, std::uint32_t value) {
        const int bytes = width / 8;
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (mBig ? bytes - 1 - i : i);
            mBytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    std::vector<char>& Bytes() { return mBytes; }

private:
    bool mBig;
    std::vector<char> mBytes;
};

struct Image {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CMeasureResult* part = nullptr;

    Image() {
        CMeasureResult::ResetProcessSettings();
        CMeasureResult::SetMFuncCount(MFUNC_SPOT, 3);
        for (MFUNC_TYPE_T type : {MFUNC_BOX, MFUNC_CIRCLE, MFUNC_LINE, MFUNC_POLYLINE, MFUNC_FREEFORM_BOX}) {
            CMeasureResult::SetMFuncCount(type, 2);
        }
        if (images.InitStandalone({}) != VEXO::RES_OK) {
            std::abort();
        }
        VEXO::CImageBuffer buffer;
        const std::vector<char> basic = BasicRecord(8, 6);
        buffer.AddPart(QVZ_TAG_MAIN_T(32), 1, basic.data(), static_cast<unsigned>(basic.size()),
                       records::kBasicImageDataRevision, VEXO::CResourceValue::COPY_OWN);
        images.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, false);
        part = dynamic_cast<CMeasureResult*>(
            images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_RESULT));
        if (part == nullptr) {
            std::abort();
        }
    }
};

Image& TheImage() {
    static Image image;
    return image;
}

// Every state a query answers, with the active flags.
std::vector<unsigned> States(const CMeasureResult& part) {
    std::vector<unsigned> states;
    for (const auto& [type, count] : {std::pair{MFUNC_SPOT, 3u}, std::pair{MFUNC_BOX, 2u}}) {
        for (unsigned id = 1; id <= count; ++id) {
            const CMeasureFuncResult* result = part.GetMFunc(type, id);
            if (result == nullptr) {
                std::abort();
            }
            states.push_back(result->IsActive());
            for (unsigned rid = MFR_VALUE; rid <= MFR_ISO; ++rid) {
                double value = 0.0;
                states.push_back(result->GetResult(static_cast<MFRidEnum>(rid), value, true));
                states.push_back(result->GetResult(static_cast<MFRidEnum>(rid), value, false));
            }
        }
    }
    return states;
}

}  // namespace

std::vector<char> ResultBlock(const std::vector<ResultEntry>& entries, bool bigEndian) {
    Writer out(bigEndian);
    for (std::uint32_t field : {1u, 12u, 36u, 0u, 0u, 0u}) {
        out.Put(16, field);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ResultEntry& e = entries[i];
        unsigned dataSize = 0;
        for (const auto& [width, value] : e.data) {
            dataSize += static_cast<unsigned>(width / 8);
        }
        const bool last = i + 1 == entries.size();
        for (std::uint32_t field :
             {last ? 0u : 36 + dataSize, unsigned{e.revision}, dataSize, 0u, 0u, unsigned{e.type},
              unsigned{e.id}, unsigned{e.ownerType}, unsigned{e.ownerId}, 0xFFFFu, 2u, 0u}) {
            out.Put(16, field);
        }
        for (std::uint32_t field : {0x3F800000u, 0u, 0x43960000u}) {  // 1.0, 0.0, 300.0
            out.Put(32, field);
        }
        for (const auto& [width, value] : e.data) {
            out.Put(width, value);
        }
    }
    return std::move(out.Bytes());
}

int FuzzMeasureResultRead(const std::uint8_t* data, std::size_t size) {
    Image& image = TheImage();
    const std::vector<unsigned> before = States(*image.part);
    VEXO::CResourceValue value(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                               VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, 0x105);
    const VEXO::RESULT result = image.part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    const std::vector<unsigned> after = States(*image.part);
    if (result != VEXO::RES_OK && after != before) {
        std::abort();
    }
    for (unsigned state : after) {
        if (state >= MFR_STATE_ERROR) {
            std::abort();
        }
    }
    return 0;
}

}  // namespace measure_fuzz
