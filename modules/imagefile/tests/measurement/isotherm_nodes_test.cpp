// The isotherm's tree nodes on an image read from a container: the children in their order, reads and
// writes with their refusals, what a commit announces after an evaluation, the reload from a mirror subtree,
// and copies, rebinding and removal holding each node once.

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_isotherm_nodes.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <measure_geometry_fuzz.h>

#include "func_tree_support.h"
#include "measure_settings_scope.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

constexpr std::uint16_t kWidth = 8;
constexpr std::uint16_t kHeight = 6;

// The shared test image with one decimal, so the levels' rounding shows.
Bytes BasicRecord() {
    Bytes bytes = measure_fuzz::BasicRecord(kWidth, kHeight);
    BASIC_IMAGE_DATA_T record{};
    std::memcpy(&record, bytes.data(), sizeof record);
    record.calibParams.presPrec = 1;
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// The image's measurement part as the nodes find it: the record of the functions the test places.
class RecordPart : public CSystemImagePart, public CMeasureRecordState {
public:
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        for (CMeasureFunc* func : funcs) {
            if (func->GetFuncType() == type && func->Id() == id) {
                return func;
            }
        }
        return nullptr;
    }
    CMarkerBaseList* GetMFuncList() override { return &list; }
    void MarkUpdated() override { ++updates; }

    std::vector<CMeasureFunc*> funcs;
    CMarkerBaseList list;
    int updates = 0;
};

constexpr unsigned kAllowed = 0x3 | 0x4;  // below, above, interval

class IsothermNodeTest : public ::testing::Test {
protected:
    measure_test::MeasureSettingsScope settings;  // the allowed types put back

    void SetUp() override {
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        auto source = qvz_test::NewBuffer();
        qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
        qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(kWidth, kHeight));
        const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
        auto read = qvz_test::NewBuffer();
        ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
        ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        basic = images.GetBasicImageData(SYSIMG_TYPE_FIRST);
        ASSERT_NE(basic, nullptr);
        conv = basic->GetMeasureConv();
        root = images.OpenTreeRoot();
        measure = Folder(root, "measure");
        folder = Folder(measure, "isotherm");
        auto part = std::make_unique<RecordPart>();
        CSystemImage* image = images.GetCurrentSysimg();
        ASSERT_EQ(part->Init(SYSIMG_MEASURE_DATA, measure, 0xFFFFFFFFu, SYSIMG_FRAMEBUF_T{}, image, &images,
                             SYSIMG_TYPE_FIRST),
                  VEXO::RES_OK);
        record = part.get();
        ASSERT_EQ(image->ReplacePart(SYSIMG_MEASURE_DATA, std::move(part)), VEXO::RES_OK);
        CMIsotherm::SetAllowedTypes(kAllowed);
    }
    void TearDown() override {
        isos.clear();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
            (*it)->Close();
        }
        root->Close();
    }
    VEXO::CServerResource* Folder(VEXO::CServerResource* parent, const char* name) {
        auto* node =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(parent, node), VEXO::RES_OK);
        folders.push_back(node);
        return node;
    }
    // An isotherm below ".measure.isotherm" that the record holds; "above" between 303.15 K and 308.15 K.
    CMIsotherm& Make(unsigned id, IMeasureRecord* embeddedIn = nullptr) {
        isos.push_back(std::make_unique<CMIsotherm>(folder, &images, SYSIMG_TYPE_FIRST, embeddedIn, id,
                                                    MFISO_ABOVE, MFISO_TRANSPARENT, MFISO_COLOR_KEEP, nullptr,
                                                    -1, -1, 0u, 308.15f, 303.15f));
        record->funcs.push_back(isos.back().get());
        return *isos.back();
    }
    static std::string Path(unsigned id, const char* leaf) {
        return ".measure.isotherm." + std::to_string(id) + "." + leaf;
    }
    VEXO::RESULT Write(const std::string& path, const CResourceValue& value) {
        VEXO::OpenedNode node;
        const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Set(value);
    }
    VEXO::RESULT Read(const std::string& path, CResourceValue& value) {
        VEXO::OpenedNode node;
        const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Get(value);
    }
    CResourceValue Read(const std::string& path) {
        CResourceValue value;
        EXPECT_EQ(Read(path, value), VEXO::RES_OK) << path;
        return value;
    }
    // Collects what the node's subscribers are told.
    void Listen(const std::string& path) {
        VEXO::OpenedNode node;
        ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK) << path;
        auto keep = [this, path](const VEXO::CResource::SubscrMsg& msg) { heard[path].push_back(msg); };
        unsigned handle = 0;
        if (auto* sysimg = dynamic_cast<CResSysimgBase*>(node.get())) {
            ASSERT_EQ(sysimg->AddCallbackSubscr(keep, 1, handle), VEXO::RES_OK);
        } else {
            auto* plain = dynamic_cast<VEXO::CServerResource*>(node.get());
            ASSERT_NE(plain, nullptr);
            ASSERT_EQ(plain->AddCallbackSubscr(keep, 1, handle), VEXO::RES_OK);
        }
    }
    void Evaluate(CMIsotherm& iso) {
        iso.PreCalc(basic, conv, nullptr, nullptr);
        ASSERT_EQ(iso.FinalCalc(conv, nullptr), VEXO::RES_OK);
        ASSERT_EQ(iso.CommitResult(false), VEXO::RES_OK);
    }
    std::vector<std::string> Children(unsigned id) {
        std::vector<std::string> names;
        VEXO::OpenedNode node;
        const std::string path = ".measure.isotherm." + std::to_string(id);
        EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK);
        return node ? func_tree::ChildNames(node.get()) : names;
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CBasicImageData* basic = nullptr;
    VEXO::CMeasureConv* conv = nullptr;
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* measure = nullptr;
    VEXO::CServerResource* folder = nullptr;
    std::vector<VEXO::CServerResource*> folders;
    RecordPart* record = nullptr;
    std::vector<std::unique_ptr<CMIsotherm>> isos;
    std::map<std::string, std::vector<VEXO::CResource::SubscrMsg>> heard;
};

TEST_F(IsothermNodeTest, ChildrenInTheirOrderAndBoundWhenTheNodeExists) {
    const std::vector<std::string> definition = {"active",  "type",    "attr",     "color", "colorY",
                                                 "colorCb", "colorCr", "calcMask", "label", "high",
                                                 "low",     "highT",   "lowT"};
    std::vector<std::string> published = definition;
    for (const char* name : {"changed", "highValid", "lowValid", "preCalc", "finalCalc", "commitResult"}) {
        published.emplace_back(name);
    }
    CMIsotherm& iso = Make(1);
    EXPECT_EQ(Children(1), published);
    CMeasureRecordState embedding;
    CMIsotherm& embedded = Make(2, &embedding);
    EXPECT_EQ(Children(2), definition);
    EXPECT_EQ(embedded.GetHeldNode(CMIsotherm::kHighValid), nullptr);
    EXPECT_NE(embedded.GetHeldNode(CMIsotherm::kColorCr), nullptr);

    // A second isotherm of the same id makes no nodes and holds the existing ones.
    const std::size_t before = Children(1).size();
    CMIsotherm again(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, MFISO_BELOW, MFISO_SOLID, MFISO_RED,
                     nullptr, 100, 50, 0u, 300.0f, 290.0f);
    EXPECT_EQ(Children(1).size(), before);
    for (int i = 0; i < CMIsotherm::kHeldNodes; ++i) {
        const auto which = static_cast<CMIsotherm::HeldNode>(i);
        ASSERT_NE(iso.GetHeldNode(which), nullptr) << CMIsotherm::kHeldNames[i];
        EXPECT_EQ(again.GetHeldNode(which), iso.GetHeldNode(which)) << CMIsotherm::kHeldNames[i];
        // Held by both isotherms, opened once more by nobody else.
        EXPECT_EQ(iso.GetHeldNode(which)->GetOpenCount(), 2) << CMIsotherm::kHeldNames[i];
    }
    // The list of "type" keeps the allowed names at their numbers.
    EXPECT_STREQ(CMIsotherm::GetValidTypes()[2], "interval");
    EXPECT_EQ(CMIsotherm::GetValidTypes()[3], nullptr);
}

TEST_F(IsothermNodeTest, ReadsAndWritesWithTheirRefusals) {
    CMIsotherm& iso = Make(1);
    struct Case {
        const char* node;
        CResourceValue written;
        VEXO::RESULT expected;
        const char* readBack;  // the node's text afterwards, or null
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"type", CResourceValue("interval"), VEXO::RES_OK, "interval"},
        {"type", CResourceValue("dewpoint"), VEXO::ERR_BAD_DATA, "interval"},  // not allowed
        {"type", CResourceValue("warm"), VEXO::ERR_BAD_DATA, "interval"},
        {"attr", CResourceValue("solid"), VEXO::RES_OK, "solid"},
        {"attr", CResourceValue("opaque"), VEXO::RES_OK, "solid"},  // unknown: no effect, no failure
        {"color", CResourceValue("blue"), VEXO::RES_OK, "blue"},
        {"color", CResourceValue("teal"), VEXO::RES_OK, "blue"},
        {"colorY", CResourceValue(236), VEXO::ERR_OUT_OF_RANGE, nullptr},
        {"colorY", CResourceValue(15), VEXO::ERR_OUT_OF_RANGE, nullptr},
        {"colorY", CResourceValue(235), VEXO::RES_OK, nullptr},
        {"colorCb", CResourceValue(241), VEXO::ERR_OUT_OF_RANGE, nullptr},
        {"colorCr", CResourceValue(240), VEXO::RES_OK, nullptr},
        {"calcMask", CResourceValue(0x2), VEXO::ERR_BAD_DATA, nullptr},
        {"highT", CResourceValue(nan), VEXO::ERR_BAD_DATA, nullptr},
        {"lowT", CResourceValue(1e300), VEXO::ERR_BAD_DATA, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(Path(1, c.node), c.written), c.expected) << c.node;
        if (c.readBack != nullptr) {
            EXPECT_STREQ(Read(Path(1, c.node)).GetAscii(), c.readBack) << c.node;
        }
    }
    EXPECT_EQ(iso.GetType(), MFISO_INTERVAL);
    EXPECT_EQ(iso.GetAttr(), MFISO_SOLID);
    EXPECT_EQ(iso.GetColor(), MFISO_BLUE);
    EXPECT_EQ(iso.GetYCbCr().Y, 235);
    EXPECT_EQ(iso.GetYCbCr().Cb, 16);
    EXPECT_EQ(iso.GetYCbCr().Cr, 240);
    EXPECT_EQ(Read(Path(1, "colorCr")).GetInt(), 240);
    EXPECT_EQ(iso.GetCalcMask(), CMIsotherm::kValidCalcMask);
    EXPECT_GT(record->updates, 0);

    // Levels: a signal set is marked as such, a temperature set as a temperature.
    EXPECT_STREQ(Read(Path(1, "changed")).GetAscii(), "PIXELS");  // the constructor's pending signals
    ASSERT_EQ(Write(Path(1, "highT"), CResourceValue(320.04)), VEXO::RES_OK);
    EXPECT_STREQ(Read(Path(1, "changed")).GetAscii(), "TEMP");
    Evaluate(iso);
    // Rounded to the image's one decimal before it was set.
    VEXO::CTemperature t(0.0);
    iso.GetResult(MFR_MAX, t);
    EXPECT_NEAR(static_cast<double>(t), 320.05, 1e-4);
    EXPECT_NEAR(Read(Path(1, "highT")).GetDouble(), 320.05, 1e-4);
    // The switched-off level reads 0.
    ASSERT_EQ(Write(Path(1, "calcMask"), CResourceValue(0x4)), VEXO::RES_OK);
    EXPECT_EQ(Read(Path(1, "low")).GetInt(), 0);
    EXPECT_DOUBLE_EQ(Read(Path(1, "lowT")).GetDouble(), 0.0);

    // Once the isotherm has left the record its nodes find nothing.
    record->funcs.clear();
    CResourceValue value;
    EXPECT_EQ(Read(Path(1, "type"), value), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(Read(Path(1, "changed"), value), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(Write(Path(1, "high"), CResourceValue(1000)), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(Write(Path(1, "colorY"), CResourceValue(100)), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(Write(Path(1, "finalCalc"), CResourceValue(true)), VEXO::ERR_NOT_FOUND);
}

TEST_F(IsothermNodeTest, CommitAnnouncesTheFormThatFollowed) {
    CMIsotherm& iso = Make(1);
    for (const char* leaf : {"high", "low", "highT", "lowT", "highValid", "type", "attr", "color"}) {
        Listen(Path(1, leaf));
    }
    Evaluate(iso);
    // The initial temperatures become signals; their temperatures follow and are announced.
    const auto signalOf = [&](float kelvin) {
        return static_cast<int>(static_cast<std::uint16_t>(conv->TempToImg(static_cast<double>(kelvin))));
    };
    int high = 0;
    int low = 0;
    iso.GetResultSignal(MFR_MAX, high);
    iso.GetResultSignal(MFR_MIN, low);
    EXPECT_EQ(high, signalOf(308.15f));
    EXPECT_EQ(low, signalOf(303.15f));
    int clip = 0;
    const double highT = conv->ImgToDblTemp(high, &clip);
    VEXO::CTemperature t(0.0);
    EXPECT_EQ(iso.GetResult(MFR_MAX, t), CMeasureFunc::ConvMCVvalState(clip));
    EXPECT_NEAR(static_cast<double>(t), highT, 1e-6);
    ASSERT_EQ(heard[Path(1, "highT")].size(), 1u);
    EXPECT_DOUBLE_EQ(heard[Path(1, "highT")][0].value.doubleValue, static_cast<double>(t));  // not rounded
    ASSERT_EQ(heard[Path(1, "lowT")].size(), 1u);
    EXPECT_TRUE(heard[Path(1, "high")].empty());
    EXPECT_TRUE(heard[Path(1, "low")].empty());
    EXPECT_STREQ(Read(Path(1, "highValid")).GetUnicode(),
                 CMeasureFunc::GetStatusWChar(CMeasureFunc::ConvMCVvalState(clip)));
    EXPECT_EQ(heard[Path(1, "highValid")].size(), 1u);
    EXPECT_EQ(Read(Path(1, "high")).GetInt(), high);
    EXPECT_NEAR(Read(Path(1, "highT")).GetDouble(), std::floor((highT - 273.15f) * 10 + 0.5) / 10 + 273.15f,
                1e-9);
    // Nothing pending: the next commit is silent.
    Evaluate(iso);
    EXPECT_EQ(heard[Path(1, "highT")].size(), 1u);

    // A temperature set announces the signal that follows from it, and not the temperature.
    ASSERT_EQ(Write(Path(1, "highT"), CResourceValue(330.0)), VEXO::RES_OK);
    // The write itself tells the node's subscribers; the commit adds nothing there.
    ASSERT_EQ(heard[Path(1, "highT")].size(), 2u);
    Evaluate(iso);
    iso.GetResultSignal(MFR_MAX, high);
    EXPECT_EQ(high, signalOf(330.0f));
    ASSERT_EQ(heard[Path(1, "high")].size(), 1u);
    EXPECT_EQ(heard[Path(1, "high")][0].value.intValue, high);
    EXPECT_EQ(heard[Path(1, "highT")].size(), 2u);

    // Type, attribute and colour are announced only with the publish flag.
    iso.SetIsotherm(MFISO_INTERVAL, MFISO_SOLID, MFISO_GREEN, nullptr, CMIsotherm::kKeepSignal,
                    CMIsotherm::kKeepSignal, false);
    Evaluate(iso);
    EXPECT_TRUE(heard[Path(1, "type")].empty());
    iso.SetIsotherm(MFISO_BELOW, MFISO_LINKED, MFISO_CYAN, nullptr, CMIsotherm::kKeepSignal,
                    CMIsotherm::kKeepSignal, true);
    Evaluate(iso);
    ASSERT_EQ(heard[Path(1, "type")].size(), 1u);
    EXPECT_STREQ(heard[Path(1, "type")][0].value.ascii, "below");
    ASSERT_EQ(heard[Path(1, "attr")].size(), 1u);
    EXPECT_STREQ(heard[Path(1, "attr")][0].value.ascii, "linked");
    ASSERT_EQ(heard[Path(1, "color")].size(), 1u);
    EXPECT_STREQ(heard[Path(1, "color")][0].value.ascii, "cyan");
}

TEST_F(IsothermNodeTest, FinalCalcNodeTellsChangedOfAPendingChange) {
    CMIsotherm& iso = Make(1);
    iso.SetActive(true);
    Listen(Path(1, "changed"));
    ASSERT_EQ(Write(Path(1, "finalCalc"), CResourceValue(true)), VEXO::RES_OK);
    ASSERT_EQ(heard[Path(1, "changed")].size(), 1u);
    EXPECT_STREQ(heard[Path(1, "changed")][0].value.ascii, "PIXELS");
    Evaluate(iso);
    ASSERT_EQ(iso.GetChangedMode(), 0u);
    ASSERT_EQ(Write(Path(1, "finalCalc"), CResourceValue(true)), VEXO::RES_OK);
    EXPECT_EQ(heard[Path(1, "changed")].size(), 1u);
    iso.SetActive(false);
    EXPECT_EQ(Write(Path(1, "finalCalc"), CResourceValue(true)), VEXO::ERR_NOT_FOUND);
}

TEST_F(IsothermNodeTest, MirrorValuesAreCheckedAsTheSettersCheckThem) {
    CMIsotherm& iso = Make(1);
    Evaluate(iso);
    int high = 0;
    iso.GetResultSignal(MFR_MAX, high);
    VEXO::CServerResource* mirror = Folder(Folder(Folder(root, "mirror"), "measure"), "isotherm");
    VEXO::CServerResource* node = Folder(mirror, "1");
    const auto put = [&](const char* name, const CResourceValue& value) {
        ASSERT_EQ(VEXO::AddChild(node, new VEXO::CServerResource(name, value, VEXO::CResource::RES_DEFAULT)),
                  VEXO::RES_OK);
    };
    put("type", CResourceValue("dewpoint"));  // not allowed: kept
    put("attr", CResourceValue("solid"));
    put("color", CResourceValue("ycbcr"));
    put("colorY", CResourceValue(300));  // outside the studio range: kept
    put("colorCb", CResourceValue(100));
    put("colorCr", CResourceValue(15));  // kept
    put("low", CResourceValue(7000));
    put("highT", CResourceValue(std::numeric_limits<double>::infinity()));  // refused: the signals apply
    put("lowT", CResourceValue(-1.0));
    ASSERT_EQ(iso.SyncContent(VEXO::CResourcePath(".mirror")), VEXO::RES_OK);
    EXPECT_EQ(iso.GetType(), MFISO_ABOVE);
    EXPECT_EQ(iso.GetAttr(), MFISO_SOLID);
    EXPECT_EQ(iso.GetColor(), MFISO_YCBCR);
    EXPECT_EQ(iso.GetYCbCr().Y, 16);
    EXPECT_EQ(iso.GetYCbCr().Cb, 100);
    EXPECT_EQ(iso.GetYCbCr().Cr, 16);
    EXPECT_EQ(iso.GetChangedMode() & CMIsotherm::kLevelChanges, CMIsotherm::kChangedLowSignal);
    Evaluate(iso);
    int low = 0;
    iso.GetResultSignal(MFR_MIN, low);
    EXPECT_EQ(low, 7000);
    int kept = 0;
    iso.GetResultSignal(MFR_MAX, kept);
    EXPECT_EQ(kept, high);

    // A temperature above 0 K wins; the missing low one counts as 0 K.
    CMIsotherm& other = Make(2);
    Evaluate(other);
    VEXO::CServerResource* second = Folder(mirror, "2");
    ASSERT_EQ(VEXO::AddChild(second, new VEXO::CServerResource("highT", CResourceValue(315.0),
                                                               VEXO::CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    ASSERT_EQ(other.SyncContent(VEXO::CResourcePath(".mirror")), VEXO::RES_OK);
    EXPECT_EQ(other.GetChangedMode() & CMIsotherm::kLevelChanges,
              CMIsotherm::kChangedHighTemp | CMIsotherm::kChangedLowTemp);
    Evaluate(other);
    VEXO::CTemperature t(0.0);
    other.GetResult(MFR_MAX, t);
    EXPECT_NEAR(static_cast<double>(t), 315.0, 1e-4);
    other.GetResult(MFR_MIN, t);
    EXPECT_DOUBLE_EQ(static_cast<double>(t), 0.0);
}

TEST_F(IsothermNodeTest, CopiesRebindingAndRemovalHoldEachNodeOnce) {
    CMIsotherm& iso = Make(1);
    VEXO::CServerResource* highT = iso.GetHeldNode(CMIsotherm::kHighT);
    ASSERT_NE(highT, nullptr);
    EXPECT_EQ(highT->GetOpenCount(), 1);
    std::unique_ptr<CMarkerBase> copy = iso.AllocCopy();
    auto* copied = dynamic_cast<CMIsotherm*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(highT->GetOpenCount(), 2);
    // Copying onto a function that holds other nodes gives those back.
    CMIsotherm& second = Make(2);
    VEXO::CServerResource* secondHigh = second.GetHeldNode(CMIsotherm::kHigh);
    second.CopyContent(&iso);
    EXPECT_EQ(secondHigh->GetOpenCount(), 0);
    EXPECT_EQ(highT->GetOpenCount(), 3);
    second.CopyContent(&iso);
    EXPECT_EQ(highT->GetOpenCount(), 3);

    // The original leaves the record and is destroyed; the copy still publishes through the nodes.
    record->funcs = {copied};
    isos.erase(isos.begin());
    EXPECT_EQ(highT->GetOpenCount(), 2);
    Listen(Path(1, "highT"));
    Evaluate(*copied);
    EXPECT_EQ(heard[Path(1, "highT")].size(), 1u);
    CResourceValue value;
    EXPECT_EQ(Read(Path(1, "type"), value), VEXO::RES_OK);

    // Rebinding to the image's node of the same id opens each node again, once.
    ASSERT_EQ(copied->SysimgTypeChanged(), VEXO::RES_OK);
    EXPECT_EQ(highT->GetOpenCount(), 2);
    EXPECT_EQ(copied->GetHeldNode(CMIsotherm::kColorCb), second.GetHeldNode(CMIsotherm::kColorCb));
    // An id without a node in the image keeps the bindings.
    CMIsotherm loose;
    EXPECT_NE(loose.SysimgTypeChanged(), VEXO::RES_OK);

    copy.reset();
    EXPECT_EQ(highT->GetOpenCount(), 1);
    record->funcs.clear();
    EXPECT_EQ(Read(Path(1, "type"), value), VEXO::ERR_NOT_FOUND);
}

}  // namespace
