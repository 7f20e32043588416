// The box's free-form mask: packed masks in and out, refused masks, the walk over the selected pixels only,
// the map following the box, and the state announcements.

#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/subscription.h>

#include "box_fixture.h"
#include "measurement/m_box_nodes.h"

namespace {

using box_test::kHeight;
using box_test::kWidth;
using VEXO::CResourceValue;

using Bytes = std::vector<unsigned char>;

Bytes Packed(const CMBox& box) {
    const unsigned char* bytes = nullptr;
    unsigned length = 0;
    if (box.GetFreeFormMask(&bytes, length) != VEXO::RES_OK) {
        return {};
    }
    return Bytes(bytes, bytes + length);
}

class BoxMaskTest : public box_test::BoxFixture {
protected:
    // Collects the texts announced to the subscribers of the box's "freeFormState".
    void Listen(unsigned id) {
        VEXO::OpenedNode node;
        ASSERT_EQ(
            tree.OpenResource(VEXO::CResourcePath((".box." + std::to_string(id) + ".freeFormState").c_str()),
                              node.out()),
            VEXO::RES_OK);
        auto* bound = dynamic_cast<CResSysimgBase*>(node.get());
        ASSERT_NE(bound, nullptr);
        unsigned handle = 0;
        ASSERT_EQ(bound->AddCallbackSubscr(
                      [this](const VEXO::CResource::SubscrMsg& msg) { heard.emplace_back(msg.value.ascii); },
                      1, handle),
                  VEXO::RES_OK);
    }
    std::vector<std::string> heard;
};

TEST_F(BoxMaskTest, PackedMasksAreCheckedAndReadBack) {
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 3, 3, basic);
    Listen(1);
    const Bytes corners = {0x55, 0x01};
    ASSERT_EQ(box.SetFreeFormMask(corners.data(), 2), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    EXPECT_EQ(box.FreeFormMap().Map(), (Bytes{1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Packed(box), corners);
    EXPECT_EQ(heard, (std::vector<std::string>{"formChanging", "valid"}));

    struct Case {
        Bytes bytes;
        bool nullBytes;
        unsigned length;
    };
    const Case refused[] = {
        {{0x55}, false, 1},        // shorter than ceil(9 / 8)
        {{0x55, 0x01}, false, 0},  // bytes without length
        {{}, true, 2},             // length without bytes
    };
    for (const Case& c : refused) {
        EXPECT_EQ(box.SetFreeFormMask(c.nullBytes ? nullptr : c.bytes.data(), c.length), VEXO::ERR_BAD_DATA);
        EXPECT_EQ(Packed(box), corners);
    }
    heard.clear();
    ASSERT_EQ(box.SetFreeFormCommand(CMBox::FREE_FORM_CMD_CLEAR), VEXO::RES_OK);
    EXPECT_EQ(heard, (std::vector<std::string>{"formChanging", "invalid"}));
    EXPECT_TRUE(Packed(box).empty());
    EXPECT_EQ(box.SetFreeFormCommand(static_cast<CMBox::FREE_FORM_CMD_T>(5)), VEXO::ERR_BAD_PARAMETER);
}

TEST_F(BoxMaskTest, TheNodesReachTheBoxThroughItsRecord) {
    box_test::TestRecord record;
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, 2, 2, 3, 3, basic);
    record.funcs = {&box};
    auto* nodes = new VEXO::CServerResource("ff", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, nodes), VEXO::RES_OK);
    const MFuncNodeRef ref{MFUNC_BOX, 1, &record, &images, SYSIMG_TYPE_FIRST};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(VEXO::AddChild(nodes, MakeMBoxFreeFormNode(i, ref)), VEXO::RES_OK);
    }
    const auto binary = [](const char* bytes, unsigned size) {
        return CResourceValue(bytes, size, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE);
    };
    // A short mask is refused with its code, an empty one ignored; extra bytes are not read.
    const char one = 0x7;
    EXPECT_EQ(Write(".ff.freeFormMask", binary(&one, 1)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Write(".ff.freeFormMask", binary(nullptr, 0)), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_INVALID);
    CResourceValue value;
    EXPECT_EQ(Read(".ff.freeFormMask", value), VEXO::ERR_BAD_DATA);
    const char all[] = {'\xff', '\x01', '\x00'};
    ASSERT_EQ(Write(".ff.freeFormMask", binary(all, 3)), VEXO::RES_OK);
    ASSERT_EQ(Read(".ff.freeFormMask", value), VEXO::RES_OK);
    char* read = nullptr;
    unsigned size = 0;
    ASSERT_EQ(value.GetAsTransparent(&read, size, CResourceValue::COPY_OWN), VEXO::RES_OK);
    EXPECT_EQ(Bytes(read, read + size), (Bytes{0xff, 0x01}));
    delete[] read;
    ASSERT_EQ(Read(".ff.freeFormState", value), VEXO::RES_OK);
    EXPECT_STREQ(value.GetAscii(), "valid");

    ASSERT_EQ(Write(".ff.freeFormAutoResize", CResourceValue(false)), VEXO::RES_OK);
    EXPECT_FALSE(box.GetFreeFormAutoResize());
    ASSERT_EQ(box.SetPos(CMBox::kKeep, CMBox::kKeep, 4, CMBox::kKeep), VEXO::RES_OK);
    ASSERT_EQ(Read(".ff.freeFormState", value), VEXO::RES_OK);
    EXPECT_STREQ(value.GetAscii(), "wrongSize");
    ASSERT_EQ(Write(".ff.freeFormCmd", CResourceValue("resize")), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    ASSERT_EQ(Write(".ff.freeFormCmd", CResourceValue("other")), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    ASSERT_EQ(Write(".ff.freeFormCmd", CResourceValue("clear")), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_INVALID);
    EXPECT_GE(record.updates, 4);
    record.funcs.clear();
    EXPECT_EQ(Write(".ff.freeFormMask", binary(all, 3)), VEXO::ERR_NOT_FOUND);
    nodes->Close();
}

TEST_F(BoxMaskTest, TheWalkCountsOnlyMaskPixels) {
    struct Case {
        int x, y, w, h;
    };
    // Inside the valid area, over the undefined pixel, and reaching into the column outside it.
    const Case cases[] = {{2, 1, 7, 6}, {0, 3, 9, 5}, {12, 9, 8, 7}};
    unsigned id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id++, c.x, c.y, c.w, c.h, basic);
        Bytes mask((c.w * c.h + 7) / 8);
        std::uint32_t state = 99 + id;
        for (unsigned char& b : mask) {
            state = state * 1103515245u + 12345u;
            b = static_cast<unsigned char>(state >> 16);
        }
        ASSERT_EQ(box.SetFreeFormMask(mask.data(), static_cast<unsigned>(mask.size())), VEXO::RES_OK);
        ASSERT_NE(box.GetCalcMask() & CMBox::kFreeFormBit, 0);
        Evaluate(box);
        std::int64_t n = 0;
        std::int64_t all = 0;
        std::uint16_t max = 0;
        int maxX = -1, maxY = -1;
        for (int y = c.y; y < c.y + c.h; ++y) {
            for (int x = c.x; x < c.x + c.w; ++x) {
                const int i = (y - c.y) * c.w + (x - c.x);
                const std::uint16_t v = Signal(x, y);
                if (!InValidArea(x, y) || v == 0) {
                    continue;
                }
                ++all;
                if (((mask[i / 8] >> (i % 8)) & 1) == 0) {
                    continue;
                }
                ++n;
                if (v > max) {
                    max = v;
                    maxX = x;
                    maxY = y;
                }
            }
        }
        ASSERT_GT(n, 0);
        ASSERT_LT(n, all);
        EXPECT_EQ(box.Stats().Sums().n, n);
        EXPECT_EQ(box.Stats().Results().maxSignal, max);
        int px = -1, py = -1;
        ASSERT_TRUE(box.GetMxMnPos(MFR_MAXPOS, px, py));
        EXPECT_EQ(px, maxX);
        EXPECT_EQ(py, maxY);
        // Without the mask bit the whole box counts.
        box.SetCalcMask(static_cast<std::uint16_t>(box.GetCalcMask() & ~CMBox::kFreeFormBit));
        Evaluate(box);
        EXPECT_EQ(box.Stats().Sums().n, all);
    }
}

TEST_F(BoxMaskTest, TheMapFollowsRotateAndFlip) {
    struct Case {
        const char* what;
        int rotate, flip;
        Bytes map;  // of the 2 x 3 or 3 x 2 result
    };
    // A 3 x 2 map selecting its top-left pixel.
    const Case cases[] = {
        {"rotate 90", 90, 0, {0, 1, 0, 0, 0, 0}},    // top right of 2 x 3
        {"rotate -90", -90, 0, {0, 0, 0, 0, 1, 0}},  // bottom left of 2 x 3
        {"flip 1", 0, 1, {0, 0, 1, 0, 0, 0}},       {"flip 2", 0, 2, {0, 0, 0, 1, 0, 0}},
        {"flip 3", 0, 3, {0, 0, 0, 0, 0, 1}},
    };
    unsigned id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id, 4, 4, 3, 2, basic);
        Listen(id++);
        const unsigned char topLeft = 0x01;
        ASSERT_EQ(box.SetFreeFormMask(&topLeft, 1), VEXO::RES_OK);
        heard.clear();
        ASSERT_EQ(c.rotate != 0 ? box.SetRotate(c.rotate) : box.SetFlip(c.flip), VEXO::RES_OK);
        EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
        EXPECT_EQ(box.FreeFormMap().Map(), c.map);
        EXPECT_EQ(box.FreeFormMap().Rect(), box.Rect());
        EXPECT_EQ(heard, (std::vector<std::string>{"formChanging", "valid"}));
        EXPECT_EQ(Packed(box).size(), 1u);
    }
    // A refused angle leaves box and map.
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id, 4, 4, 3, 2, basic);
    const unsigned char topLeft = 0x01;
    ASSERT_EQ(box.SetFreeFormMask(&topLeft, 1), VEXO::RES_OK);
    EXPECT_EQ(box.SetRotate(180), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(box.FreeFormMap().Map(), (Bytes{1, 0, 0, 0, 0, 0}));
}

TEST_F(BoxMaskTest, TheMapFollowsMovesAndResizes) {
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 4, 4, basic);
    Listen(1);
    const Bytes all = {0xff, 0xff};
    ASSERT_EQ(box.SetFreeFormMask(all.data(), 2), VEXO::RES_OK);

    // A move keeps the map.
    heard.clear();
    ASSERT_EQ(box.SetPos(5, 6, CMBox::kKeep, CMBox::kKeep), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    EXPECT_EQ(Packed(box), all);
    EXPECT_EQ(heard, (std::vector<std::string>{"formChanging", "valid"}));

    // Resized with auto-resize on: the map is rescaled with the box.
    ASSERT_EQ(box.SetPos(CMBox::kKeep, CMBox::kKeep, 8, 6), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    EXPECT_EQ(box.FreeFormMap().Map().size(), 48u);
    ASSERT_EQ(box.SetRescaleFactor(0.5, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    EXPECT_EQ(box.FreeFormMap().Map().size(),
              static_cast<std::size_t>(box.Rect().Width() * box.Rect().Height()));

    // With auto-resize off the map keeps its size until "resize".
    box.SetFreeFormAutoResize(false);
    heard.clear();
    ASSERT_EQ(box.SetPos(CMBox::kKeep, CMBox::kKeep, 7, 5), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_WRONG_SIZE);
    EXPECT_EQ(heard, (std::vector<std::string>{"wrongSize"}));
    EXPECT_TRUE(Packed(box).empty());
    // A wrong-size map is not applied: the whole box counts.
    Evaluate(box);
    EXPECT_EQ(box.Stats().Sums().n, 7 * 5 - 1);  // less the undefined pixel
    ASSERT_EQ(box.SetFreeFormCommand(CMBox::FREE_FORM_CMD_RESIZE), VEXO::RES_OK);
    EXPECT_EQ(box.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    EXPECT_EQ(box.FreeFormMap().Map().size(), 35u);

    // A copy takes the mask.
    auto copy = box.AllocCopy();
    const auto& copied = dynamic_cast<const CMBox&>(*copy);
    EXPECT_EQ(copied.GetFreeFormState(), CMBox::FREE_FORM_VALID);
    EXPECT_EQ(Packed(copied), Packed(box));
}

}  // namespace
