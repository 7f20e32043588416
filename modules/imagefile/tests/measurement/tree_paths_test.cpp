// Settings and geometry of every shape kind read and written by their paths below
// ".image.sysimg.measureFuncs" of a 320 x 240 image: the codes of refusals, the node's own subscribers and
// the measurement part's change counter; the locks the evaluation steps and the ellipse nodes take.

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline_geometry.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"
#include "func_tree_support.h"

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;

constexpr std::uint16_t kWidth = 320;
constexpr std::uint16_t kHeight = 240;
// The stand-alone tree's image; ".image.sysimg" mirrors it as a value only.
constexpr const char* kFuncs = ".image.sysimgInstances.main.measureFuncs.";

// Long enough for a writer that is not held back to finish many times over.
constexpr auto kHeldBack = std::chrono::milliseconds(200);

CResourceValue Bytes(const std::vector<unsigned char>& bytes) {
    return CResourceValue(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                          CResourceValue::COPY_OWN, CResourceValue::HINT_NONE);
}

CResourceValue Points(const std::vector<MF_POLYPT_FUNC_DEF_DATA_T>& points) {
    std::vector<unsigned char> bytes(points.size() * sizeof(MF_POLYPT_FUNC_DEF_DATA_T));
    std::memcpy(bytes.data(), points.data(), bytes.size());
    return Bytes(bytes);
}

// A stand-alone image holding every function type, with a 320 x 240 picture recalled into it.
class TreePathsTest : public ::testing::Test {
protected:
    void TearDown() override {
        images.reset();
        tree.reset();
        CMeasureData::ResetProcessSettings();
    }
    void Make(bool ellipse) {
        images.reset();
        tree.reset();
        CMeasureData::ResetProcessSettings();
        tree = std::make_unique<VEXO::CServerResourceTree>();
        images = std::make_unique<CSystemImageContainer>(tree.get());
        ASSERT_EQ(images->InitStandalone({.useEllipse = ellipse}), VEXO::RES_OK);
        auto source = qvz_test::NewBuffer();
        qvz_test::AddTagged(*source, 32, 1, measure_fuzz::BasicRecord(kWidth, kHeight),
                            records::kBasicImageDataRevision);
        qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(kWidth, kHeight));
        ASSERT_EQ(images->RecallBuffer(*source, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        // The stand-alone set-up placed its shapes before it knew the picture: place them on it.
        auto* part =
            dynamic_cast<CMeasureData*>(images->GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA));
        ASSERT_NE(part, nullptr);
        bool active = false;
        ASSERT_EQ(part->GetMBox(1, active)->SetPos(100, 100, 3, 3), VEXO::RES_OK);
        ASSERT_EQ(part->GetMLine(1, active)->SetPos(10, 20, 90, 20, 0), VEXO::RES_OK);
        if (ellipse) {
            ASSERT_EQ(part->GetMEllipse(1, active)->SetPos(160, 120, 30, 20), VEXO::RES_OK);
        } else {
            ASSERT_EQ(part->GetMCircle(1, active)->SetPos(160, 120, 30), VEXO::RES_OK);
        }
    }
    unsigned Changes() const {
        return images->GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA)->GetChangeCounter();
    }
    VEXO::RESULT Write(const std::string& path, const CResourceValue& value) {
        return func_tree::Write(*tree, path, value);
    }
    CResourceValue Read(const std::string& path) { return func_tree::Read(*tree, path); }
    // Counts the notifications of the node at path into notified.
    void Listen(const std::string& path) {
        VEXO::OpenedNode node;
        ASSERT_EQ(tree->OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK) << path;
        auto* server = dynamic_cast<VEXO::CServerResource*>(node.get());
        ASSERT_NE(server, nullptr);
        unsigned handle = 0;
        ASSERT_EQ(
            server->AddCallbackSubscr([this](const VEXO::CResource::SubscrMsg&) { ++notified; }, 1, handle),
            VEXO::RES_OK);
    }
    VEXO::CServerResource* Folder(const char* name) {
        VEXO::CServerResource* root = images->OpenTreeRoot();
        auto* node =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChild(root, node), VEXO::RES_OK);
        root->Close();
        return node;
    }

    std::atomic<int> notified{0};
    std::unique_ptr<VEXO::CServerResourceTree> tree;
    std::unique_ptr<CSystemImageContainer> images;
};

TEST_F(TreePathsTest, EveryShapeKindIsSetAndReadByItsPath) {
    struct Case {
        bool ellipse;  // the image's type-3 functions are ellipses
        const char* path;
        CResourceValue written;
        VEXO::RESULT code;
        unsigned changes;      // steps of the measurement part's change counter
        bool notifies;         // the node's own subscribers hear of the write
        const char* readBack;  // the node's text afterwards; null: not compared
    };
    const CResourceValue mask = Bytes({0x55, 0x01});  // the corners of a 3 x 3 box
    const CResourceValue points = Points({{10, 10}, {50, 10}, {50, 60}});
    const Case cases[] = {
        // Settings every function shares.
        {false, "spot.1.active", CResourceValue(true), VEXO::RES_OK, 1, true, "true"},
        // The function holds that already: nobody is told.
        {false, "spot.1.active", CResourceValue(true), VEXO::RES_OK, 0, false, "true"},
        {false, "spot.1.emissivity", CResourceValue(0.5), VEXO::RES_OK, 1, true, "0.5"},
        {false, "spot.1.emissivity", CResourceValue(1.5), VEXO::ERR_OUT_OF_RANGE, 0, false, "0.5"},
        {false, "spot.1.objectDistance", CResourceValue(1e300), VEXO::ERR_OUT_OF_RANGE, 0, false, nullptr},
        {false, "spot.1.parMask", CResourceValue(0x400), VEXO::ERR_BAD_DATA, 0, false, nullptr},
        {false, "spot.1.parMask", CResourceValue(0x3FF), VEXO::RES_OK, 1, true, nullptr},
        {false, "spot.1.referenceType", CResourceValue("maxpos"), VEXO::ERR_BAD_DATA, 0, false, "valueT"},
        {false, "spot.1.calcMask", CResourceValue(0x4), VEXO::ERR_BAD_DATA, 0, false, nullptr},
        // A result the box does not compute stays unpicked; the write itself is taken.
        {false, "mbox.1.prioRes", CResourceValue("min"), VEXO::RES_OK, 1, true, nullptr},
        {false, "mline.1.label", CResourceValue(L"edge"), VEXO::RES_OK, 1, true, "edge"},
        // Spot geometry: an unchanged place still tells the part, and so does one the spot refuses (the
        // stand-alone spots were made before the picture, so their nodes publish no limits).
        {false, "spot.1.x", CResourceValue(50), VEXO::RES_OK, 1, true, "50"},
        {false, "spot.1.x", CResourceValue(50), VEXO::RES_OK, 1, true, "50"},
        {false, "spot.1.x", CResourceValue(kWidth), VEXO::ERR_OUT_OF_RANGE, 1, false, "50"},
        {false, "spot.1.y", CResourceValue(-1), VEXO::ERR_OUT_OF_RANGE, 0, false, nullptr},
        // Box geometry: limits are checked before the image is locked; a place the box refuses is reported
        // after the part was told.
        {false, "mbox.1.width", CResourceValue(0), VEXO::ERR_OUT_OF_RANGE, 0, false, nullptr},
        {false, "mbox.1.x", CResourceValue(10), VEXO::RES_OK, 1, true, "10"},
        {false, "mbox.1.width", CResourceValue(3), VEXO::RES_OK, 1, true, "3"},
        {false, "mbox.1.height", CResourceValue(3), VEXO::RES_OK, 1, true, "3"},
        {false, "mbox.1.x", CResourceValue(kWidth - 1), VEXO::ERR_OUT_OF_RANGE, 1, false, "10"},
        // The free-form box.
        {false, "mbox.1.freeFormMask", Bytes({0x55}), VEXO::ERR_BAD_DATA, 1, false, nullptr},
        {false, "mbox.1.freeFormMask", CResourceValue("text"), VEXO::ERR_RES_WRONG_TYPE, 0, false, nullptr},
        {false, "mbox.1.freeFormMask", mask, VEXO::RES_OK, 1, true, nullptr},
        {false, "mbox.1.freeFormState", CResourceValue("invalid"), VEXO::ERR_UNSUPPORTED, 0, false, "valid"},
        {false, "mbox.1.freeFormCmd", CResourceValue("clear"), VEXO::RES_OK, 1, true, ""},
        {false, "mbox.1.freeFormCmd", CResourceValue("other"), VEXO::RES_OK, 1, true, ""},
        {false, "mbox.1.freeFormState", CResourceValue("valid"), VEXO::ERR_UNSUPPORTED, 0, false, "invalid"},
        {false, "mbox.1.freeFormAutoResize", CResourceValue(false), VEXO::RES_OK, 0, true, "false"},
        // Circle.
        {false, "mcircle.1.radius", CResourceValue(10), VEXO::RES_OK, 1, true, "10"},
        {false, "mcircle.1.radius", CResourceValue(0), VEXO::ERR_OUT_OF_RANGE, 0, false, "10"},
        {false, "mcircle.1.x", CResourceValue(20), VEXO::RES_OK, 1, true, "20"},
        // Line: the line position moves both ends across.
        {false, "mline.1.x1", CResourceValue(kWidth), VEXO::ERR_OUT_OF_RANGE, 1, false, nullptr},
        {false, "mline.1.x1", CResourceValue(10), VEXO::RES_OK, 1, true, "10"},
        {false, "mline.1.x2", CResourceValue(10), VEXO::RES_OK, 1, true, "10"},
        {false, "mline.1.linePos", CResourceValue(50), VEXO::RES_OK, 1, true, "50"},
        {false, "mline.1.x2", CResourceValue(0), VEXO::RES_OK, 1, true, "0"},
        // Polyline: whole points only; the part hears of every write that found the polyline.
        {false, "mpolyline.1.points", points, VEXO::RES_OK, 1, true, nullptr},
        {false, "mpolyline.1.points", Bytes(std::vector<unsigned char>(10, 1)), VEXO::ERR_BAD_DATA, 1, false,
         nullptr},
        {false, "mpolyline.1.curPos", CResourceValue(-1), VEXO::ERR_OUT_OF_RANGE, 0, false, nullptr},
        {false, "mpolyline.1.curPos", CResourceValue(2), VEXO::RES_OK, 1, true, "2"},
        // Ellipse.
        {true, "mellipse.1.radiusX", CResourceValue(20), VEXO::RES_OK, 1, true, "20"},
        {true, "mellipse.1.radiusY", CResourceValue(0), VEXO::ERR_OUT_OF_RANGE, 0, false, nullptr},
        {true, "mellipse.1.y", CResourceValue(100), VEXO::RES_OK, 1, true, "100"},
        {true, "mellipse.1.emissivity", CResourceValue(-0.1), VEXO::ERR_OUT_OF_RANGE, 0, false, nullptr},
    };
    bool made = false;
    bool ellipse = false;
    for (const Case& c : cases) {
        if (!made || c.ellipse != ellipse) {
            Make(c.ellipse);
            made = true;
            ellipse = c.ellipse;
        }
        const std::string path = std::string(kFuncs) + c.path;
        SCOPED_TRACE(path + " <- " + std::string(c.written.GetAsAscii().View()));
        Listen(path);
        notified = 0;
        const unsigned before = Changes();
        EXPECT_EQ(Write(path, c.written), c.code);
        EXPECT_EQ(Changes() - before, c.changes);
        EXPECT_EQ(notified > 0, c.notifies);
        if (c.readBack != nullptr) {
            EXPECT_EQ(Read(path).GetAsAscii().View(), c.readBack);
        }
    }
}

TEST_F(TreePathsTest, GeometryReadsBackWhatTheShapeHolds) {
    Make(false);
    const std::string line = std::string(kFuncs) + "mline.1.";
    ASSERT_EQ(Write(line + "x1", CResourceValue(10)), VEXO::RES_OK);
    ASSERT_EQ(Write(line + "x2", CResourceValue(90)), VEXO::RES_OK);
    ASSERT_EQ(Write(line + "y1", CResourceValue(20)), VEXO::RES_OK);
    ASSERT_EQ(Write(line + "y2", CResourceValue(20)), VEXO::RES_OK);
    // Not vertical: the line position is the row.
    ASSERT_EQ(Write(line + "linePos", CResourceValue(50)), VEXO::RES_OK);
    EXPECT_EQ(Read(line + "y1").GetInt(), 50);
    EXPECT_EQ(Read(line + "y2").GetInt(), 50);
    EXPECT_EQ(Read(line + "x1").GetInt(), 10);

    const std::string poly = std::string(kFuncs) + "mpolyline.1.points";
    const std::vector<MF_POLYPT_FUNC_DEF_DATA_T> written = {{10, 10}, {50, 10}, {50, 60}};
    ASSERT_EQ(Write(poly, Points(written)), VEXO::RES_OK);
    const CResourceValue read = Read(poly);
    ASSERT_EQ(read.GetSize(), written.size() * sizeof(MF_POLYPT_FUNC_DEF_DATA_T));
    char* bytes = nullptr;
    unsigned size = 0;
    ASSERT_EQ(read.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN), VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(bytes, written.data(), size), 0);
    delete[] bytes;
}

// The evaluation steps change the function: a reader of the image holds them back until it is done.
TEST_F(TreePathsTest, EvaluationStepsWaitForTheImagesReaders) {
    Make(false);
    VEXO::CServerResource* steps = Folder("steps");
    VEXO::CServerResource* blocks = Folder("blocks");
    const MFuncNodeRef ref{MFUNC_SPOT, 1, nullptr, images.get(), SYSIMG_TYPE_FIRST};
    ASSERT_EQ(AddMFuncControlNodes(steps, ref), VEXO::RES_OK);
    const std::vector<std::uint16_t> pixels(kWidth * kHeight, 12345);
    ASSERT_EQ(VEXO::AddChild(blocks, new VEXO::CServerResource(
                                         "frame",
                                         CResourceValue(reinterpret_cast<const char*>(pixels.data()),
                                                        kWidth * kHeight * 2, CResourceValue::COPY_OWN,
                                                        CResourceValue::HINT_NONE),
                                         VEXO::CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    ASSERT_EQ(Write(std::string(kFuncs) + "spot.1.active", CResourceValue(true)), VEXO::RES_OK);
    struct Step {
        const char* node;
        CResourceValue written;
    };
    const Step cases[] = {
        {"preCalc", CResourceValue(".blocks.frame")},
        {"finalCalc", CResourceValue(true)},
        {"commitResult", CResourceValue(true)},
    };
    for (const Step& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_EQ(images->ReadLock(SYSIMG_TYPE_FIRST), VEXO::RES_OK);
        auto done =
            std::async(std::launch::async, [&] { return Write(std::string(".steps.") + c.node, c.written); });
        EXPECT_EQ(done.wait_for(kHeldBack), std::future_status::timeout);
        images->ReadUnlock(SYSIMG_TYPE_FIRST);
        EXPECT_EQ(done.get(), VEXO::RES_OK);
    }
    // The control nodes never keep what was written.
    EXPECT_FALSE(Read(".steps.finalCalc").GetBool());
}

// Ellipse nodes take the lock of the image the node belongs to, like every other shape node.
TEST_F(TreePathsTest, EllipseNodesLockTheirOwnImage) {
    Make(true);
    const std::string x = std::string(kFuncs) + "mellipse.1.x";
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write);
        ASSERT_EQ(images->WriteLock(SYSIMG_TYPE_FIRST), VEXO::RES_OK);
        auto done = std::async(std::launch::async, [&] {
            if (write) {
                return Write(x, CResourceValue(150));
            }
            VEXO::OpenedNode node;
            CResourceValue value;
            const VEXO::RESULT opened = tree->OpenResource(VEXO::CResourcePath(x.c_str()), node.out());
            return opened != VEXO::RES_OK ? opened : node->Get(value);
        });
        EXPECT_EQ(done.wait_for(kHeldBack), std::future_status::timeout);
        images->WriteUnlock(SYSIMG_TYPE_FIRST);
        EXPECT_EQ(done.get(), VEXO::RES_OK);
    }
    EXPECT_EQ(Read(x).GetInt(), 150);
}

// Every write that tells the part moves its counter under the image's write lock: writers of different
// shapes never lose a step of it.
TEST_F(TreePathsTest, ConcurrentWritersOfDifferentShapesCountEveryChange) {
    Make(false);
    constexpr int kWrites = 200;
    const unsigned before = Changes();
    const auto writer = [this](const std::string& path, int a, int b) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(Write(path, CResourceValue(i % 2 == 0 ? a : b)), VEXO::RES_OK);
        }
    };
    std::thread box(writer, std::string(kFuncs) + "mbox.1.x", 10, 20);
    std::thread spot(writer, std::string(kFuncs) + "spot.1.x", 30, 40);
    std::thread circle(writer, std::string(kFuncs) + "mcircle.1.x", 100, 110);
    box.join();
    spot.join();
    circle.join();
    EXPECT_EQ(Changes() - before, 3u * kWrites);
}

}  // namespace
