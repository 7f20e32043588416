#pragma once
// An image for the box tests, made by the container writer: 20 x 16 signals whose valid area leaves out
// the first column and the last row, with a tree folder for the boxes and a record that holds them.

#include <cstdint>
#include <string>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/records/basic_image_data.h>
#include <vexo/resource_value.h>

#include "../qvz_test_support.h"
#include "func_tree_support.h"
#include "measure_image_fixture.h"

#include <gtest/gtest.h>

namespace box_test {

constexpr std::uint16_t kWidth = 20;
constexpr std::uint16_t kHeight = 16;

// A record holding the functions the test places in it.
using TestRecord = func_tree::TestRecord;

class BoxFixture : public measure_image::ImageFixture {
protected:
    void SetUp() override {
        signals = Signals();
        MakeImage(BasicRecord(), kWidth, kHeight, {"box"});
    }

    static qvz_test::Bytes BasicRecord() {
        BASIC_IMAGE_DATA_T record = measure_image::BasicImageData(kWidth, kHeight);
        record.objectParams.objectDistance = 2.0f;
        record.objectParams.ambTemp = 300.0f;
        record.objectParams.convCoeff = 5.0f;
        record.calibParams.R = 1.6e6f;  // signals of 9000 to 12000 lie in the calibrated range
        record.calibInfo.lensHFoV = 45.0f;
        record.calibInfo.lensHFoVOrientation = 1;
        return measure_image::RecordBytes(record);
    }
    // Signals around the ambient temperature with an undefined pixel.
    static std::vector<std::uint16_t> Signals() {
        std::vector<std::uint16_t> signals(kWidth * kHeight);
        std::uint32_t state = 777;
        for (std::uint16_t& s : signals) {
            state = state * 1103515245u + 12345u;
            s = static_cast<std::uint16_t>(9000 + (state >> 16) % 3000);
        }
        signals[5 * kWidth + 6] = 0;
        return signals;
    }

    std::uint16_t Signal(int x, int y) const { return signals[y * kWidth + x]; }
    static bool InValidArea(int x, int y) { return x >= 1 && x < kWidth && y >= 0 && y <= kHeight - 2; }

    using ImageFixture::Read;
    VEXO::RESULT Read(const std::string& path, VEXO::CResourceValue& value) {
        return func_tree::Get(tree, path, value);
    }
};

}  // namespace box_test
