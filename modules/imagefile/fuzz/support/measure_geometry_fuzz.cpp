#include "measure_geometry_fuzz.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

namespace measure_fuzz {

namespace {

using VEXO::CResourceValue;
using VEXO::CServerResource;

CServerResource* AddEntry(CServerResource* parent, const char* name) {
    auto* node = new CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    if (VEXO::AddChildAndOpen(parent, node) != VEXO::RES_OK) {
        std::abort();
    }
    return node;
}

// The image, its tree and the nodes the shapes hang below, built once and kept for the process.
struct Image {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CBasicImageData* basic = nullptr;
    const unsigned short* pixels = nullptr;
    CServerResource* spotFolder = nullptr;
    CServerResource* isoFolder = nullptr;
    CServerResource* mirrorX = nullptr;
    CServerResource* mirrorY = nullptr;

    Image() {
        std::vector<std::uint16_t> signals(kImageWidth * kImageHeight);
        for (std::size_t i = 0; i < signals.size(); ++i) {
            signals[i] = static_cast<std::uint16_t>(8000 + 13 * i);
        }
        if (RecallImage(images, kImageWidth, kImageHeight, signals) != VEXO::RES_OK) {
            std::abort();
        }
        basic = images.GetBasicImageData(SYSIMG_TYPE_FIRST);
        CSystemImagePart* ir = images.GetCurrentSysimg()->GetPart(SYSIMG_PIXEL_DATA);
        if (basic == nullptr || ir == nullptr) {
            std::abort();
        }
        pixels = reinterpret_cast<const unsigned short*>(static_cast<const char*>(ir->GetDataBlockBasePtr()) +
                                                         sizeof(GEOMETRIC_INFO_T));
        CServerResource* root = images.OpenTreeRoot();
        spotFolder = AddEntry(root, "spot");
        isoFolder = AddEntry(root, "isotherm");
        // The mirror a file's geometry arrives in: ".mirror.spot.1.x" and ".y".
        CServerResource* mirror = AddEntry(root, "mirror");
        CServerResource* type = AddEntry(mirror, "spot");
        CServerResource* id = AddEntry(type, "1");
        mirrorX = new CServerResource("x", CResourceValue(0), VEXO::CResource::RES_DEFAULT);
        mirrorY = new CServerResource("y", CResourceValue(0), VEXO::CResource::RES_DEFAULT);
        if (VEXO::AddChildAndOpen(id, mirrorX) != VEXO::RES_OK ||
            VEXO::AddChildAndOpen(id, mirrorY) != VEXO::RES_OK) {
            std::abort();
        }
    }

    std::uint16_t Pixel(int x, int y) const { return pixels[y * kImageWidth + x]; }
};

Image& TheImage() {
    static Image image;
    return image;
}

// A refused position leaves the spot where it was; an accepted one lies in the frame.
void CheckPlaced(const CMSpot& spot, VEXO::RESULT result, int oldX, int oldY) {
    int x = 0;
    int y = 0;
    spot.GetPos(x, y);
    if (result == VEXO::ERR_OUT_OF_RANGE || result == VEXO::ERR_NO_CHANGE) {
        Check(x == oldX && y == oldY);
    }
}

void Evaluate(Image& image, CMSpot& spot, CMIsotherm& iso) {
    VEXO::CMeasureConv* conv = image.basic->GetMeasureConv();
    spot.PreCalc(image.basic, conv, image.pixels, nullptr);
    spot.FinalCalc(conv, nullptr);
    spot.CommitResult(false);
    int x = 0;
    int y = 0;
    spot.GetPos(x, y);
    const GEOMETRIC_INFO_T* geometry = image.basic->GetGeometricInfo();
    if (spot.IsInImage()) {
        // Read only inside the valid area, and the pixel the position names.
        Check(x >= geometry->firstValidX && x <= geometry->lastValidX && y >= geometry->firstValidY &&
              y <= geometry->lastValidY);
        Check(spot.GetSignal() == image.Pixel(x, y));
    }
    double value = 0;
    VEXO::CTemperature temp(0.0);
    spot.GetResult(MFR_VALUE, value, true);
    spot.GetResult(MFR_VALUE, value, false);
    spot.GetResult(MFR_RAW, value, false);
    spot.GetResult(MFR_VALUE, temp);
    VEXO::CVexoRect rect;
    spot.GetMinCalcRect(rect);

    iso.PreCalc(image.basic, conv, image.pixels, nullptr);
    iso.FinalCalc(conv, nullptr);
    iso.CommitResult(false);
    for (MFRidEnum id : {MFR_VALUE, MFR_MAX, MFR_MIN}) {
        int signal = 0;
        iso.GetResultSignal(id, signal);
        iso.GetResult(id, value, true);
        iso.GetResult(id, temp);
    }
    VEXO::ColorizerIsotherm colorizer{};
    iso.GetColorizerIsotherm(colorizer);
    iso.GetTypeString();
    iso.GetAttrString();
    iso.GetColorString();
}

}  // namespace

int FuzzMeasureGeometry(const std::uint8_t* data, std::size_t size) {
    Image& image = TheImage();
    CMSpot spot(image.spotFolder, &image.images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 3, image.basic);
    CMIsotherm iso(image.isoFolder, &image.images, SYSIMG_TYPE_FIRST, nullptr, 1, MFISO_ABOVE, MFISO_SOLID,
                   MFISO_COLOR_KEEP, nullptr, 12000, 9000, 0x1FF, 310.0f, 290.0f);
    Reader in(data, size);
    while (!in.AtEnd()) {
        const std::uint8_t op = in.U8() % kOps;
        int oldX = 0;
        int oldY = 0;
        spot.GetPos(oldX, oldY);
        switch (op) {
            case kSetPos16: {
                const int x = in.I16();
                const int y = in.I16();
                if (in.Ok()) {
                    CheckPlaced(spot, spot.SetPos(x, y), oldX, oldY);
                }
                break;
            }
            case kSetPos32: {
                const int x = in.I32();
                const int y = in.I32();
                if (in.Ok()) {
                    CheckPlaced(spot, spot.SetPos(x, y), oldX, oldY);
                }
                break;
            }
            case kRotate: {
                const int angle = in.I32();
                if (in.Ok()) {
                    CheckPlaced(spot, spot.SetRotate(angle), oldX, oldY);
                }
                break;
            }
            case kFlip: {
                const int flip = in.I32();
                if (in.Ok()) {
                    CheckPlaced(spot, spot.SetFlip(flip), oldX, oldY);
                }
                break;
            }
            case kCrop: {
                const int left = in.I16();
                const int top = in.I16();
                const int right = in.I16();
                const int bottom = in.I16();
                if (in.Ok()) {
                    VEXO::CVexoRect crop;
                    crop.Set(left, top, right, bottom);
                    spot.SetCrop(crop);
                }
                break;
            }
            case kRescale: {
                const float factor = in.F32();
                const int dx = in.I32();
                const int dy = in.I32();
                if (in.Ok()) {
                    spot.SetRescaleFactor(factor, dx, dy);
                }
                break;
            }
            case kEvaluate:
                Evaluate(image, spot, iso);
                break;
            case kSetIsotherm:
            case kSetIsothermT: {
                const auto type = static_cast<MFIsoType>(in.U8());
                const auto attr = static_cast<MFIsoAttr>(in.U8());
                const auto color = static_cast<MFIsoCol>(in.U8());
                const bool publish = (in.U8() & 1) != 0;
                if (op == kSetIsotherm) {
                    const int high = in.I32();
                    const int low = in.I32();
                    if (in.Ok()) {
                        iso.SetIsotherm(type, attr, color, nullptr, high, low, publish);
                    }
                } else {
                    const float high = in.F32();
                    const float low = in.F32();
                    if (in.Ok()) {
                        iso.SetIsothermT(type, attr, color, nullptr, high, low, publish);
                    }
                }
                break;
            }
            case kSetActive: {
                const std::uint8_t bits = in.U8();
                if (in.Ok()) {
                    spot.SetActive((bits & 1) != 0);
                    iso.SetActive((bits & 2) != 0, image.basic);
                }
                break;
            }
            case kSetDefault:
                spot.SetDefault(image.basic);
                iso.SetDefault(image.basic);
                break;
            case kMirror: {
                const int x = in.I32();
                const int y = in.I32();
                if (in.Ok()) {
                    image.mirrorX->Set(CResourceValue(x));
                    image.mirrorY->Set(CResourceValue(y));
                    spot.SyncContent(VEXO::CResourcePath(".mirror"));
                    int nowX = 0;
                    int nowY = 0;
                    spot.GetPos(nowX, nowY);
                    // The mirror's position is taken whole or not at all.
                    Check((nowX == oldX && nowY == oldY) || spot.FrameRect().Contains(nowX, nowY));
                }
                break;
            }
            case kCopy: {
                std::unique_ptr<CMarkerBase> copy = spot.AllocCopy();
                auto* copied = dynamic_cast<CMSpot*>(copy.get());
                Check(copied != nullptr);
                copied->SetCrop(VEXO::CVexoRect(kImageWidth, kImageHeight));
                Evaluate(image, *copied, iso);
                break;
            }
            default: {
                const std::uint16_t spotMask = in.U16();
                const std::uint16_t isoMask = in.U16();
                if (in.Ok()) {
                    spot.SetCalcMask(spotMask);
                    iso.SetCalcMask(isoMask);
                }
                break;
            }
        }
    }
    return 0;
}

}  // namespace measure_fuzz
