#pragma once
// A small part with a packed record of every field kind, put into a standalone image over a private tree,
// for the tests of the record nodes, the subtree walk and the notification.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

namespace sysimg_test {

#pragma pack(push, 1)
struct TestRecord {
    std::int8_t s8;
    std::uint8_t u8;
    std::int32_t s32;
    std::uint32_t u32;
    std::uint16_t u16;
    std::int16_t s16;
    float f32;
    double f64;
    char text[8];
    char id[9];
    char pad[32];
    std::int32_t samples[20];
    std::int32_t always;
};
#pragma pack(pop)

inline constexpr SI_STRUCT_METADATA_T kTestTable[] = {
    {"s8", SI_SCHAR, SI_FLAG_WRITE, 0},
    {"u8", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"s32", SI_SLONG, SI_FLAG_WRITE, 0},
    {"u32", SI_ULONG, SI_FLAG_READ_ONLY, 0},
    {"u16", SI_USHORT, SI_FLAG_WRITE, 0},
    {"s16", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"f32", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"f64", SI_DOUBLE, SI_FLAG_WRITE_PERSISTENT, 0},
    {"text", SI_ASCII, SI_FLAG_WRITE, 8},
    {"id", SI_ASCII_HEX, SI_FLAG_WRITE, 9},
    {SI_PAD_NAME, SI_SLONG, 0, 8},
    {"samples", SI_SLONG, SI_FLAG_WRITE, 20},
    {"always", SI_SLONG, SI_FLAG_WRITE_ALWAYS, 0},
    {nullptr, 0, 0, 0},
};
static_assert(records::SiDescribedSize(kTestTable) == sizeof(TestRecord));

// A dump printer keeping the lines, one tab per indent level.
inline std::vector<std::string> gPrinted;

inline void Capture(unsigned indent, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    gPrinted.push_back(std::string(indent, '\t') + line);
}

inline constexpr SYSIMG_PART_NAME_T kTestSlot = SYSIMG_GIMBAL_DATA;

class TestPart final : public CSystemImagePart {
public:
    TestRecord record{};
    unsigned resetCalls = 0;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override {
        CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
        const VEXO::RESULT created = CreateSubtree(0, LOCK_SYSIMG_LOCK, "testData", kTestTable, &mSubtree);
        CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_YES);
        return created;
    }
    VEXO::RESULT Unload() override {
        VEXO::CloseServerResource(mSubtree);
        return CSystemImagePart::Unload();
    }
    ~TestPart() override { VEXO::CloseServerResource(mSubtree); }
    void* GetDataBlockBasePtr() override { return &record; }
    const void* GetDataBlockBasePtr() const override { return &record; }
    unsigned GetDataBlockSize() const override { return sizeof record; }
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T /*lock*/) override {
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        if (value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) !=
                VEXO::RES_OK ||
            size != sizeof record) {
            return VEXO::ERR_BAD_DATA;
        }
        std::memcpy(&record, bytes, sizeof record);
        return VEXO::RES_OK;
    }
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                                  EXTRACT_STATE_T /*state*/) override {
        return value.Set(reinterpret_cast<const char*>(&record), sizeof record,
                         VEXO::CResourceValue::COPY_OWN, 100);
    }
    VEXO::RESULT ResetPushed() override {
        ++resetCalls;
        return VEXO::RES_OK;
    }

private:
    VEXO::CServerResource* mSubtree = nullptr;
};

// A standalone image over a private tree with a TestPart in kTestSlot.
class SysimgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        CSystemImagePart* old = image->GetPart(kTestSlot);
        ASSERT_NE(old, nullptr);
        ASSERT_NE(old->GetPartNode(), nullptr);
        auto fresh = std::make_unique<TestPart>();
        ASSERT_EQ(fresh->Init(kTestSlot, old->GetPartNode(), 0xFFFFFFFFu, SYSIMG_FRAMEBUF_T{}, image,
                              &container, SYSIMG_TYPE_FIRST),
                  VEXO::RES_OK);
        part = fresh.get();
        ASSERT_EQ(image->ReplacePart(kTestSlot, std::move(fresh)), VEXO::RES_OK);
    }

    // A node below the test part's node, opened.
    VEXO::OpenedNode Open(const char* path) const {
        VEXO::OpenedNode node;
        EXPECT_EQ(part->GetPartNode()->OpenChild(VEXO::CResourcePath(path), node.out()), VEXO::RES_OK)
            << path;
        return node;
    }
    static CResSysimgBase* Bound(const VEXO::OpenedNode& node) {
        return dynamic_cast<CResSysimgBase*>(node.get());
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    TestPart* part = nullptr;
};

}  // namespace sysimg_test
