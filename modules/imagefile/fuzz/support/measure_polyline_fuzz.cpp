#include "measure_polyline_fuzz.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "measure_geometry_fuzz.h"

namespace measure_fuzz {

namespace {

using Point = MF_POLYPT_FUNC_DEF_DATA_T;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CVexoRect;

// The record the shapes' nodes find them in; its frame is the image's.
class ShapesRecord : public CMeasureRecordState {
public:
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        for (CMeasureFunc* shape : shapes) {
            if (shape != nullptr && shape->GetFuncType() == type && shape->Id() == id) {
                return shape;
            }
        }
        return nullptr;
    }
    std::span<const std::uint8_t> GetGridMap() const override { return grid; }

    CMeasureFunc* shapes[2] = {};
    std::vector<std::uint8_t> grid;
};

CServerResource* AddEntry(CServerResource* parent, const char* name) {
    auto* node = new CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    Check(VEXO::AddChildAndOpen(parent, node) == VEXO::RES_OK);
    return node;
}

CServerResource* AddValue(CServerResource* parent, const char* name, const CResourceValue& value) {
    auto* node = new CServerResource(name, value, VEXO::CResource::RES_DEFAULT);
    Check(VEXO::AddChildAndOpen(parent, node) == VEXO::RES_OK);
    return node;
}

CResourceValue Block(std::span<const Point> points) {
    return CResourceValue(reinterpret_cast<const char*>(points.data()),
                          static_cast<unsigned>(points.size_bytes()), CResourceValue::COPY_OWN,
                          CResourceValue::HINT_NONE);
}

constexpr const char* kLineNames[] = {"x1", "y1", "x2", "y2", "curPos"};

// The image, its tree, the folders the shapes' nodes hang below and the mirror their geometry arrives in.
struct Image {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CBasicImageData* basic = nullptr;
    std::vector<std::uint16_t> signals;
    ShapesRecord record;
    CServerResource* lineFolder = nullptr;
    CServerResource* polyFolder = nullptr;
    CServerResource* mirrorLine[std::size(kLineNames)] = {};
    CServerResource* mirrorPoints = nullptr;
    CServerResource* mirrorCursor = nullptr;

    Image() : signals(kPolyImageWidth * kPolyImageHeight) {
        std::uint32_t state = 4242;
        for (std::uint16_t& s : signals) {
            state = state * 1103515245u + 12345u;
            s = static_cast<std::uint16_t>(kPolyMinSignal +
                                           (state >> 16) % (kPolyMaxSignal - kPolyMinSignal + 1));
        }
        // Lines may take every statistic here.
        CMLine::SetAllowedCalcMask(0xFFFF);
        Check(RecallImage(images, kPolyImageWidth, kPolyImageHeight, signals) == VEXO::RES_OK);
        basic = images.GetBasicImageData(SYSIMG_TYPE_FIRST);
        Check(basic != nullptr);
        record.SetFramebufRect(CVexoRect(kPolyImageWidth, kPolyImageHeight));
        // Every third pixel left out of the grid.
        record.grid.resize(signals.size());
        for (std::size_t i = 0; i < record.grid.size(); ++i) {
            record.grid[i] = i % 3 == 0 ? 0 : 1;
        }
        CServerResource* root = images.OpenTreeRoot();
        lineFolder = AddEntry(root, "mline");
        polyFolder = AddEntry(root, "mpolyline");
        // ".mirror.mline.1.x1" ... and ".mirror.mpolyline.1.points", ".curPos".
        CServerResource* mirror = AddEntry(root, "mirror");
        CServerResource* line = AddEntry(AddEntry(mirror, "mline"), "1");
        for (std::size_t i = 0; i < std::size(kLineNames); ++i) {
            mirrorLine[i] = AddValue(line, kLineNames[i], CResourceValue(0));
        }
        CServerResource* poly = AddEntry(AddEntry(mirror, "mpolyline"), "1");
        mirrorPoints = AddValue(poly, "points", Block({}));
        mirrorCursor = AddValue(poly, "curPos", CResourceValue(0));
    }

    CVexoRect Frame() const { return CVexoRect(kPolyImageWidth, kPolyImageHeight); }
    // The valid area: all but the first column and the last row.
    CVexoRect Readable() const {
        CVexoRect r;
        r.Set(1, 0, kPolyImageWidth - 1, kPolyImageHeight - 2);
        return r;
    }
    std::uint16_t Pixel(int x, int y) const {
        return signals[static_cast<std::size_t>(y) * kPolyImageWidth + x];
    }
};

Image& TheImage() {
    static Image image;
    return image;
}

bool InRaw(double signal) {
    return signal >= kPolyMinSignal && signal <= kPolyMaxSignal;
}

// A refused change keeps the geometry. An accepted one puts every coordinate it changed inside frame; a
// transform (whole) moves the whole geometry into frame.
void CheckLine(const CMLine& line, VEXO::RESULT result, const int (&old)[5], const CVexoRect& frame,
               bool whole) {
    int now[5] = {};
    unsigned cursor = 0;
    line.GetPos(now[0], now[1], now[2], now[3], cursor);
    now[4] = static_cast<int>(cursor);
    if (std::equal(std::begin(now), std::end(now), std::begin(old))) {
        return;
    }
    Check(result == VEXO::RES_OK);
    for (int i = 0; i < 4; ++i) {
        if (whole || now[i] != old[i]) {
            Check(i % 2 == 0 ? now[i] >= frame.left && now[i] <= frame.right
                             : now[i] >= frame.top && now[i] <= frame.bottom);
        }
    }
}

void CheckPoly(const CMPolyLine& poly, VEXO::RESULT result, const std::vector<Point>& old,
               const CVexoRect& frame) {
    const std::span<const Point> points = poly.GetPoints();
    if (std::equal(points.begin(), points.end(), old.begin(), old.end())) {
        return;
    }
    Check(result == VEXO::RES_OK && points.size() >= 2 && points.size() <= VEXO::kMaxPolylinePoints);
    for (const Point& p : points) {
        Check(frame.Contains(p.x, p.y));
    }
}

// The samples one segment walk produces, checked against the image: a pixel of the readable rectangle
// (minus the grid's gaps) gives its own value, any other 0 and clears inImage.
struct SampleCheck {
    const Image& image;
    std::span<const std::uint16_t> profile;
    const unsigned char* grid;
    std::size_t limit;
    std::size_t index = 0;
    bool inImage = true;

    bool Visit(int x, int y) {
        if (index >= limit) {
            inImage = false;
            return false;
        }
        const bool inFrame = image.Frame().Contains(x, y);
        if (grid != nullptr && inFrame && grid[static_cast<std::size_t>(y) * kPolyImageWidth + x] == 0) {
            return true;
        }
        const bool readable = image.Readable().Contains(x, y);
        inImage = inImage && readable;
        Check(profile[index] == (readable ? image.Pixel(x, y) : 0));
        ++index;
        return true;
    }
};

// Results come from the image's raw range; the extremes' indexes lie in the profile and hold them.
void CheckResults(const CMProfileArea& shape, std::size_t samples) {
    if (!shape.Stats().Present()) {
        return;
    }
    const VEXO::MAreaResults& res = shape.Stats().Results();
    Check(InRaw(res.maxSignal) && InRaw(res.minSignal) && InRaw(res.avgSignal) &&
          res.minSignal <= res.maxSignal);
    Check(res.valueSignal == 0 || InRaw(res.valueSignal));
    std::uint32_t maxIndex = 0;
    std::uint32_t minIndex = 0;
    shape.GetMxMnAbsPos(MFR_MAX, maxIndex);
    shape.GetMxMnAbsPos(MFR_MIN, minIndex);
    Check(maxIndex < samples && minIndex < samples);
    Check(shape.GetSignalArray()[maxIndex] == res.maxSignal &&
          shape.GetSignalArray()[minIndex] == res.minSignal);
    for (const std::uint16_t s : shape.GetSignalArray()) {
        Check(s == 0 || InRaw(s));
    }
}

void Commit(CMProfileArea& shape, VEXO::CMeasureConv* conv) {
    shape.FinalCalc(conv, nullptr);
    shape.CommitResult(false);
    double value = 0;
    VEXO::CTemperature temp(0.0);
    for (MFRidEnum id : {MFR_VALUE, MFR_MAX, MFR_MIN, MFR_AVG}) {
        shape.GetResult(id, value, true);
        shape.GetResult(id, temp);
    }
    VEXO::CVexoRect rect;
    shape.GetMinCalcRect(rect);
}

void EvaluateLine(Image& image, CMLine& line) {
    VEXO::CMeasureConv* conv = image.basic->GetMeasureConv();
    line.PreCalc(image.basic, conv, image.signals.data(), nullptr);
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    unsigned cursor = 0;
    line.GetPos(x1, y1, x2, y2, cursor);
    // The profile holds the frame's larger side + 1; the walk fills all but its last element at most.
    const std::size_t size = std::max(kPolyImageWidth, kPolyImageHeight) + 1;
    Check(line.GetSignalArraySize() == size && line.GetTempArraySize() == size);
    const unsigned char* grid = line.UsesGrid() ? image.record.grid.data() : nullptr;
    SampleCheck check{image, line.GetSignalArray(), grid, size - 1};
    VEXO::WalkSegment(x1, y1, x2, y2, [&check](int x, int y) { return check.Visit(x, y); });
    const auto walked = std::min<std::uint64_t>(std::max(std::llabs(static_cast<std::int64_t>(x2) - x1),
                                                         std::llabs(static_cast<std::int64_t>(y2) - y1)) +
                                                    1,
                                                size - 1);
    Check((grid != nullptr || check.index == walked) && line.IsInImage() == check.inImage);
    // The sample after the walk marks its end when there is room.
    Check(check.index + 1 >= size || line.GetSignalArray()[check.index] == 0);
    Commit(line, conv);
    CheckResults(line, walked);
}

void EvaluatePoly(Image& image, CMPolyLine& poly) {
    VEXO::CMeasureConv* conv = image.basic->GetMeasureConv();
    poly.PreCalc(image.basic, conv, image.signals.data(), nullptr);
    const std::span<const Point> points = poly.GetPoints();
    // The pixel count is the sum of every segment's longer side + 1, computed apart from the shape.
    std::uint64_t count = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::int64_t ax = std::llabs(static_cast<std::int64_t>(points[i].x) - points[i - 1].x);
        const std::int64_t ay = std::llabs(static_cast<std::int64_t>(points[i].y) - points[i - 1].y);
        count += static_cast<std::uint64_t>(std::max(ax, ay)) + 1;
    }
    Check(count <= VEXO::kMaxPolylinePixels);
    Check(poly.GetPixelCount() == count && poly.GetSignalArraySize() == count &&
          poly.GetTempArraySize() == count);
    const unsigned char* grid = poly.UsesGrid() ? image.record.grid.data() : nullptr;
    SampleCheck check{image, poly.GetSignalArray(), grid, count};
    for (std::size_t i = 1; i < points.size(); ++i) {
        VEXO::WalkSegment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
                          [&check](int x, int y) { return check.Visit(x, y); });
    }
    Check(poly.IsInImage() == (check.inImage && points.size() >= 2));
    Commit(poly, conv);
    CheckResults(poly, check.index);
}

std::vector<Point> ReadPoints(Reader& in) {
    const std::size_t count = std::min<std::size_t>(in.U16(), in.Left() / sizeof(Point));
    std::vector<Point> points(count);
    for (Point& p : points) {
        p.x = static_cast<std::int16_t>(in.I16());
        p.y = static_cast<std::int16_t>(in.I16());
    }
    return points;
}

std::vector<Point> Crafted(CraftedKind kind, int x, int y) {
    const auto at = [](int px, int py) {
        return Point{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)};
    };
    switch (kind) {
        case kNoPoints:
            return {};
        case kOnePoint:
            return {at(x, y)};
        case kFarApart:
            return {at(x - 30000, y), at(x + 30000, y)};
        case kTooMany: {
            std::vector<Point> points(65536, at(x, y));
            for (std::size_t i = 1; i < points.size(); i += 2) {
                points[i] = at(y, x);
            }
            return points;
        }
        default: {
            std::vector<Point> points(65535, at(x, y));
            for (std::size_t i = 1; i < points.size(); i += 2) {
                points[i] = at(kPolyImageWidth - 1 - x, kPolyImageHeight - 1 - y);
            }
            return points;
        }
    }
}

VEXO::CServerResource* OpenNode(VEXO::OpenedNode& node, CServerResource* folder, const char* path) {
    Check(folder->OpenChild(VEXO::CResourcePath(path), node.out()) == VEXO::RES_OK);
    return static_cast<CServerResource*>(node.get());
}

// The line's geometry as five numbers.
struct LineGeom {
    int v[5] = {};
    explicit LineGeom(const CMLine& line) {
        unsigned cursor = 0;
        line.GetPos(v[0], v[1], v[2], v[3], cursor);
        v[4] = static_cast<int>(cursor);
    }
};

}  // namespace

int FuzzMeasurePolyline(const std::uint8_t* data, std::size_t size) {
    Image& image = TheImage();
    const std::vector<Point> initial = {{2, 2}, {20, 12}, {20, 20}};
    CMLine line(image.lineFolder, &image.images, SYSIMG_TYPE_FIRST, &image.record, 1, 1, 1, 30, 20, 3,
                image.basic);
    CMPolyLine poly(image.polyFolder, &image.images, SYSIMG_TYPE_FIRST, &image.record, 1, initial, 5,
                    image.basic);
    image.record.shapes[0] = &line;
    image.record.shapes[1] = &poly;
    VEXO::OpenedNode pointsOpen;
    VEXO::OpenedNode cursorOpen;
    CServerResource* pointsNode = OpenNode(pointsOpen, image.polyFolder, "1.points");
    CServerResource* cursorNode = OpenNode(cursorOpen, image.polyFolder, "1.curPos");
    const CVexoRect frame = image.Frame();
    Reader in(data, size);
    while (!in.AtEnd()) {
        const std::uint8_t op = in.U8() % kPolyOps;
        const LineGeom oldLine(line);
        const std::vector<Point> oldPoints(poly.GetPoints().begin(), poly.GetPoints().end());
        switch (op) {
            case kLinePos16:
            case kLinePos32: {
                int v[5] = {};
                for (int& c : v) {
                    c = op == kLinePos16 ? in.I16() : in.I32();
                }
                if (in.Ok()) {
                    CheckLine(line, line.SetPos(v[0], v[1], v[2], v[3], static_cast<unsigned>(v[4])),
                              oldLine.v, frame, false);
                }
                break;
            }
            case kPoints:
            case kPointsNode: {
                const std::vector<Point> points = ReadPoints(in);
                if (in.Ok()) {
                    const VEXO::RESULT result =
                        op == kPoints
                            ? poly.SetPointsData(points.data(), static_cast<unsigned>(points.size()))
                            : pointsNode->Set(Block(points));
                    CheckPoly(poly, result, oldPoints, frame);
                }
                break;
            }
            case kCrafted: {
                const auto kind = static_cast<CraftedKind>(in.U8() % kCraftedKinds);
                const int x = in.I16();
                const int y = in.I16();
                if (in.Ok()) {
                    const std::vector<Point> points = Crafted(kind, x, y);
                    const Point none{};
                    CheckPoly(poly,
                              poly.SetPointsData(points.empty() ? &none : points.data(),
                                                 static_cast<unsigned>(points.size())),
                              oldPoints, frame);
                    const std::vector<Point> kept(poly.GetPoints().begin(), poly.GetPoints().end());
                    CheckPoly(poly, pointsNode->Set(Block(points)), kept, frame);
                }
                break;
            }
            case kCursor: {
                const std::uint32_t cursor = in.Bits(4);
                if (in.Ok()) {
                    const VEXO::RESULT set = poly.SetCurPos(cursor);
                    Check(set == VEXO::RES_OK ? poly.GetCurPos() == cursor : cursor >= poly.GetPixelCount());
                    const std::uint32_t before = poly.GetCurPos();
                    const VEXO::RESULT written = cursorNode->Set(CResourceValue(static_cast<int>(cursor)));
                    Check(written == VEXO::RES_OK ? poly.GetCurPos() < poly.GetPixelCount()
                                                  : poly.GetCurPos() == before);
                }
                break;
            }
            case kLineNode: {
                const std::uint8_t which = in.U8() % 6;
                const int value = in.I32();
                if (in.Ok()) {
                    static constexpr const char* kNodes[] = {"1.x1", "1.y1",     "1.x2",
                                                             "1.y2", "1.curPos", "1.linePos"};
                    VEXO::OpenedNode node;
                    const VEXO::RESULT result =
                        OpenNode(node, image.lineFolder, kNodes[which])->Set(CResourceValue(value));
                    CheckLine(line, result, oldLine.v, frame, false);
                }
                break;
            }
            case kPolyRotate: {
                const int angle = in.I32();
                if (in.Ok()) {
                    // The points land in the turned frame.
                    const CVexoRect turned(frame.Height(), frame.Width());
                    CheckLine(line, line.SetRotate(angle), oldLine.v, turned, true);
                    CheckPoly(poly, poly.SetRotate(angle), oldPoints, turned);
                }
                break;
            }
            case kPolyFlip: {
                const int flip = in.I32();
                if (in.Ok()) {
                    CheckLine(line, line.SetFlip(flip), oldLine.v, frame, true);
                    CheckPoly(poly, poly.SetFlip(flip), oldPoints, frame);
                }
                break;
            }
            case kPolyCrop: {
                int v[4] = {};
                for (int& c : v) {
                    c = in.I32();
                }
                if (in.Ok()) {
                    CVexoRect crop;
                    crop.Set(v[0], v[1], v[2], v[3]);
                    const CVexoRect cropped(crop.Width(), crop.Height());
                    CheckLine(line, line.SetCrop(crop), oldLine.v, cropped, true);
                    CheckPoly(poly, poly.SetCrop(crop), oldPoints, cropped);
                }
                break;
            }
            case kPolyRescale: {
                const float factor = in.F32();
                const int dx = in.I32();
                const int dy = in.I32();
                if (in.Ok()) {
                    // The rescaled frame is not known yet: any non-negative 16-bit position.
                    const CVexoRect any(std::numeric_limits<std::int16_t>::max() + 1,
                                        std::numeric_limits<std::int16_t>::max() + 1);
                    CheckLine(line, line.SetRescaleFactor(factor, dx, dy), oldLine.v, any, true);
                    const VEXO::RESULT result = poly.SetRescaleFactor(factor, dx, dy);
                    CheckPoly(poly, result, oldPoints, any);
                }
                break;
            }
            case kPolyEvaluate:
                EvaluateLine(image, line);
                EvaluatePoly(image, poly);
                break;
            case kPolyMirror: {
                int v[5] = {};
                for (int& c : v) {
                    c = in.I32();
                }
                const std::vector<Point> points = ReadPoints(in);
                const std::uint32_t cursor = in.Bits(4);
                if (in.Ok()) {
                    for (std::size_t i = 0; i < std::size(v); ++i) {
                        image.mirrorLine[i]->Set(CResourceValue(v[i]));
                    }
                    image.mirrorPoints->Set(Block(points));
                    image.mirrorCursor->Set(CResourceValue(static_cast<int>(cursor)));
                    line.SyncContent(VEXO::CResourcePath(".mirror"));
                    poly.SyncContent(VEXO::CResourcePath(".mirror"));
                    // The mirror's geometry is taken whole or not at all.
                    CheckLine(line, VEXO::RES_OK, oldLine.v, frame, false);
                    CheckPoly(poly, VEXO::RES_OK, oldPoints, frame);
                }
                break;
            }
            case kPolyCopy: {
                std::unique_ptr<CMarkerBase> lineCopy = line.AllocCopy();
                std::unique_ptr<CMarkerBase> polyCopy = poly.AllocCopy();
                auto* copiedLine = dynamic_cast<CMLine*>(lineCopy.get());
                auto* copiedPoly = dynamic_cast<CMPolyLine*>(polyCopy.get());
                Check(copiedLine != nullptr && copiedPoly != nullptr);
                Check(std::equal(copiedPoly->GetPoints().begin(), copiedPoly->GetPoints().end(),
                                 oldPoints.begin(), oldPoints.end()));
                EvaluateLine(image, *copiedLine);
                EvaluatePoly(image, *copiedPoly);
                break;
            }
            case kPolyDefault:
                line.SetDefault(image.basic);
                poly.SetDefault(image.basic);
                break;
            default: {
                const std::uint16_t lineMask = in.U16();
                const std::uint16_t polyMask = in.U16();
                const std::uint8_t grid = in.U8();
                if (in.Ok()) {
                    line.SetCalcMask(lineMask);
                    poly.SetCalcMask(polyMask);
                    poly.SetUsesGrid((grid & 1) != 0);
                }
                break;
            }
        }
    }
    image.record.shapes[0] = nullptr;
    image.record.shapes[1] = nullptr;
    return 0;
}

}  // namespace measure_fuzz
