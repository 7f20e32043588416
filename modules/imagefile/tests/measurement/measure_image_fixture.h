#pragma once
// An image read from a container for the measurement tests: the record and signals a test gives, written by
// the container writer and recalled as the first image, with folders below the tree root for the nodes of
// the functions under test. Also a plain converter for tests that need no image.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <measure_image.h>

#include "func_tree_support.h"

#include <gtest/gtest.h>

namespace measure_image {

using Bytes = std::vector<char>;
using measure_fuzz::BasicImageData;
using measure_fuzz::RecordBytes;

// What a plain loop over a shape's pixels finds: the count, the extremes with the first place each is seen,
// and the mean temperature.
struct Expected {
    int n = 0;
    std::uint16_t min = 65535, max = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    double meanT = 0.0;
};

// Pixels of one row, from left to right.
struct RowSpan {
    int y, left, right;
};

class ImageFixture : public ::testing::Test {
protected:
    // Recalls the width x height image of record and signals and opens one folder per name below the root;
    // folder is the first of them.
    void MakeImage(const Bytes& record, std::uint16_t width, std::uint16_t height,
                   std::initializer_list<const char*> folderNames = {}) {
        imageWidth = width;
        ASSERT_EQ(measure_fuzz::RecallImage(images, record, width, height, signals), VEXO::RES_OK);
        basic = images.GetBasicImageData(SYSIMG_TYPE_FIRST);
        ASSERT_NE(basic, nullptr);
        conv = basic->GetMeasureConv();
        root = images.OpenTreeRoot();
        for (const char* name : folderNames) {
            AddFolder(name);
        }
        folder = folders.empty() ? nullptr : folders.front();
    }
    VEXO::CServerResource* AddFolder(const char* name) {
        auto* node =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(root, node), VEXO::RES_OK);
        folders.push_back(node);
        return node;
    }
    void TearDown() override {
        for (VEXO::CServerResource* node : folders) {
            node->Close();
        }
        if (root != nullptr) {
            root->Close();
        }
    }
    // The signals of the recalled image's pixel block.
    const unsigned short* Pixels() {
        auto* ir = images.GetCurrentSysimg()->GetPart(SYSIMG_PIXEL_DATA);
        return reinterpret_cast<const unsigned short*>(static_cast<const char*>(ir->GetDataBlockBasePtr()) +
                                                       sizeof(GEOMETRIC_INFO_T));
    }
    // Both evaluation steps of an area shape over the recalled pixels.
    template <class Shape>
    void Evaluate(Shape& shape) {
        EXPECT_EQ(shape.PreCalc(basic, conv, Pixels(), nullptr), 2);
        ASSERT_EQ(shape.FinalCalc(conv, nullptr), VEXO::RES_OK);
    }
    // The plain loop over rows in visiting order, undefined pixels skipped; the first pixel keeps an extreme.
    Expected LoopRows(const std::vector<RowSpan>& rows) const {
        Expected e;
        double sum = 0.0;
        for (const RowSpan& row : rows) {
            for (int x = row.left; x <= row.right; ++x) {
                const std::uint16_t v = signals[static_cast<std::size_t>(row.y) * imageWidth + x];
                if (v == 0) {
                    continue;
                }
                ++e.n;
                sum += conv->ImgToDblTemp(v, nullptr);
                if (v > e.max) {
                    e.max = v;
                    e.maxX = x;
                    e.maxY = row.y;
                }
                if (v < e.min) {
                    e.min = v;
                    e.minX = x;
                    e.minY = row.y;
                }
            }
        }
        e.meanT = e.n > 0 ? sum / e.n : 0.0;
        return e;
    }
    VEXO::RESULT Write(const std::string& path, const VEXO::CResourceValue& value) {
        return func_tree::Write(tree, path, value);
    }
    VEXO::CResourceValue Read(const std::string& path) { return func_tree::Read(tree, path); }

    std::vector<std::uint16_t> signals;
    int imageWidth = 0;
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CBasicImageData* basic = nullptr;
    VEXO::CMeasureConv* conv = nullptr;
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
    std::vector<VEXO::CServerResource*> folders;
};

// A converter with a plain calibration: raw 1000 is about 381 K; clipping at 200 K and 1000 K.
inline VEXO::CMeasureConv PlainConv() {
    ADJUST_PAR_T adjust{};
    adjust.normGain = 1.0f;
    adjust.ipixUnderflow = 1;
    adjust.ipixOverflow = 65534;
    OBJECT_PAR_T object{};
    object.emissivity = 1.0f;
    object.ambTemp = 293.15f;
    object.atmTemp = 293.15f;
    object.extOptTemp = 293.15f;
    object.extOptTransm = 1.0f;
    object.estAtmTransm = 1.0f;
    TEMP_CALIB_T calib{};
    calib.R = 50000.0f;
    calib.B = 1500.0f;
    calib.F = 1.0f;
    calib.TMaxClip = 1000.0f;
    calib.TMaxWarn = 900.0f;
    calib.TMinWarn = 250.0f;
    calib.TMinClip = 200.0f;
    CALIB_INFO_T info{};
    info.lensTransm = 1.0f;
    return VEXO::CMeasureConv(&adjust, &object, &calib, &info);
}

}  // namespace measure_image
