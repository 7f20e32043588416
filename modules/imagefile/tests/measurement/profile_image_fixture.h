#pragma once
// An image read from a container for the line and polyline tests: 40 x 30 pixels of pseudo-random signals
// inside the calibrated range, with a repeated maximum and minimum and an undefined pixel; the valid area
// leaves out the first column and the last row. Folders "mline" and "mpolyline" hold the shapes' nodes.

#include <cstdint>
#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <measure_geometry_fuzz.h>

#include "../qvz_test_support.h"
#include "measure_image_fixture.h"

#include <gtest/gtest.h>

// The record the geometry nodes find their shape in.
class ShapeRecord : public CMeasureRecordState {
public:
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        return shape != nullptr && shape->GetFuncType() == type && shape->Id() == id ? shape : nullptr;
    }
    CMeasureFunc* shape = nullptr;
};

class ProfileImageTest : public measure_image::ImageFixture {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;

    void SetUp() override {
        signals.resize(kWidth * kHeight);
        std::uint32_t state = 777;
        for (std::uint16_t& s : signals) {
            state = state * 1103515245u + 12345u;
            s = static_cast<std::uint16_t>(400 + (state >> 16) % 900);
        }
        At(10, 5) = At(20, 10) = 1400;  // repeated maximum on the diagonal (0, 0)-(20, 10)
        At(6, 3) = At(16, 8) = 300;     // repeated minimum on it
        At(12, 6) = 0;                  // undefined
        MakeImage(measure_fuzz::BasicRecord(kWidth, kHeight), kWidth, kHeight, {"mline", "mpolyline"});
        if (folders.size() == 2) {
            lineFolder = folders[0];
            polyFolder = folders[1];
        }
    }

    std::uint16_t& At(int x, int y) { return signals[static_cast<std::size_t>(y) * kWidth + x]; }
    bool Valid(int x, int y) const { return x >= 1 && x < kWidth && y >= 0 && y < kHeight - 1; }
    // The shapes read signals, so a test may change pixels after the image was made.
    template <class Shape>
    void Evaluate(Shape& shape) {
        EXPECT_EQ(shape.PreCalc(basic, conv, signals.data(), nullptr), 2);
        ASSERT_EQ(shape.FinalCalc(conv, nullptr), VEXO::RES_OK);
    }

    VEXO::CServerResource* lineFolder = nullptr;
    VEXO::CServerResource* polyFolder = nullptr;
};
