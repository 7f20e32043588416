#pragma once
// A marker part on a 640 x 480 frame in a stand-alone image with a tree: made on a node of its own below the
// image node and put into the infrared-marker slot, so its leaves find it through the container. Records of
// the part's layout are built and turned to the other byte order by hand.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/visual_marker_data.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

namespace vmarker_test {

using Bytes = std::vector<char>;

inline VEXO::CVexoRect Rect(int width, int height) {
    return VEXO::CVexoRect(width, height);
}

struct MarkerImage {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    CVisualMarkerData* part = nullptr;
    VEXO::CServerResource* node = nullptr;

    MarkerImage(std::uint16_t spots, std::uint16_t arrows, std::uint16_t boxes,
                const VEXO::CVexoRect& frame = Rect(640, 480),
                const VEXO::CVexoRect& reference = Rect(640, 480)) {
        EXPECT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        image->SetDistrState(1);  // Push and Pop need a state that is not 0
        CVisualMarkerData::SetMaxCount(VMARKER_SPOT, spots);
        CVisualMarkerData::SetMaxCount(VMARKER_ARROW, arrows);
        CVisualMarkerData::SetMaxCount(VMARKER_BOX, boxes);
        node = new VEXO::CServerResource("testMarkers", VEXO::CResource::RES_ENTRY,
                                         VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(image->GetTopNode(), node), VEXO::RES_OK);
        auto fresh = std::make_unique<CVisualMarkerData>();
        EXPECT_EQ(fresh->InitMarkers(SYSIMG_IR_MARKER_DATA, node, 0xFFFFFFFFu, "irMarkers", frame, reference,
                                     image, &container, SYSIMG_TYPE_FIRST),
                  VEXO::RES_OK);
        part = fresh.get();
        EXPECT_EQ(image->ReplacePart(SYSIMG_IR_MARKER_DATA, std::move(fresh)), VEXO::RES_OK);
    }
    ~MarkerImage() { VEXO::CloseServerResource(node); }
    MarkerImage(const MarkerImage&) = delete;
    MarkerImage& operator=(const MarkerImage&) = delete;

    // A node below the part's node, opened (empty when missing).
    VEXO::OpenedNode Open(const std::string& path) const {
        VEXO::OpenedNode opened;
        node->OpenChild(VEXO::CResourcePath(path.c_str()), opened.out());
        return opened;
    }

    Bytes Extract() const {
        VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        if (part->ExtractDataBlock(value, 0, EXTRACT_STATE_T{}) != VEXO::RES_OK) {
            return {};
        }
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        return Bytes(bytes, bytes + size);
    }
    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision = 0x100) const {
        VEXO::CResourceValue value(bytes.data(), static_cast<unsigned>(bytes.size()),
                                   VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
};

// Record building in host order: 16-bit words and 32-bit label characters.
inline void Put16(Bytes& b, std::uint16_t v) {
    const char* p = reinterpret_cast<const char*>(&v);
    b.insert(b.end(), p, p + 2);
}

inline void Put32(Bytes& b, std::uint32_t v) {
    const char* p = reinterpret_cast<const char*>(&v);
    b.insert(b.end(), p, p + 4);
}

inline Bytes Header() {
    Bytes b;
    for (std::uint16_t v : {1, 8, 16, 0}) {
        Put16(b, v);
    }
    return b;
}

// One entry as the part writes it: header, data, label field, colour property; last gives entry size 0.
inline Bytes Entry(std::uint16_t kind, std::uint16_t id, const std::vector<std::uint16_t>& data,
                   const std::wstring& label, std::uint8_t red, bool last, std::uint16_t revision = 0x100) {
    const auto labelSize = static_cast<std::uint16_t>((label.size() * 4 + 8) & ~std::size_t{7});
    const auto dataSize = static_cast<std::uint16_t>(data.size() * 2);
    const auto propOffset = static_cast<std::uint16_t>(16 + dataSize + labelSize);
    Bytes b;
    for (std::uint16_t v : {static_cast<std::uint16_t>(last ? 0 : propOffset + 8), revision, dataSize,
                            labelSize, propOffset, kind, id, std::uint16_t{0}}) {
        Put16(b, v);
    }
    for (std::uint16_t v : data) {
        Put16(b, v);
    }
    for (wchar_t c : label) {
        Put32(b, static_cast<std::uint32_t>(c));
    }
    b.resize(propOffset, 0);
    Put16(b, 1);
    Put16(b, 0);
    b.insert(b.end(), {static_cast<char>(red), 0, 0, 0});
    return b;
}

inline void Swap16(Bytes& b, std::size_t at) {
    std::swap(b[at], b[at + 1]);
}

// The record turned to the other byte order, walking its entries as written by Entry or the part.
inline Bytes Swapped(Bytes b) {
    for (std::size_t at = 0; at < 8; at += 2) {
        Swap16(b, at);
    }
    for (std::size_t pos = 8; pos + 16 <= b.size();) {
        std::uint16_t f[8];
        std::memcpy(f, b.data() + pos, sizeof f);
        for (std::size_t at = 0; at < 16; at += 2) {
            Swap16(b, pos + at);
        }
        for (std::size_t at = 0; at < f[2]; at += 2) {
            Swap16(b, pos + 16 + at);
        }
        for (std::size_t at = 0; at < f[3]; at += 4) {
            std::swap(b[pos + 16 + f[2] + at], b[pos + 16 + f[2] + at + 3]);
            std::swap(b[pos + 16 + f[2] + at + 1], b[pos + 16 + f[2] + at + 2]);
        }
        Swap16(b, pos + f[4]);
        Swap16(b, pos + f[4] + 2);
        if (f[0] == 0) {
            break;
        }
        pos += f[0];
    }
    return b;
}

}  // namespace vmarker_test
