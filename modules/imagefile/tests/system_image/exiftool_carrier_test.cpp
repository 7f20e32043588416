// A radiometric JPEG made from a system image with GPS, JPEG metadata and a text comment, read by exiftool
// (libimage-exiftool-perl), an EXIF reader that is not ours. Skipped when exiftool is absent.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <imagefile/exif_data.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/gps_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/textcomment_data.h>
#include <tkv_testing/temp_folder.h>

#include "../jpeg_test_support.h"
#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CImageBuffer;

// The raw text after "key": in exiftool's JSON, up to the next comma or line end, quotes removed.
std::string JsonField(const std::string& json, const std::string& key) {
    const std::string marker = "\"" + key + "\": ";
    const std::size_t at = json.find(marker);
    if (at == std::string::npos) {
        return "<missing " + key + ">";
    }
    std::size_t begin = at + marker.size();
    std::size_t end = json.find_first_of(",\n", begin);
    if (json[begin] == '"') {
        ++begin;
        end = json.find('"', begin);
    }
    return json.substr(begin, end - begin);
}

TEST(ExiftoolCarrier, ReadsGpsModelTimeAndComment) {
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    }
    BASIC_IMAGE_DATA_T basic{};
    basic.geometricInfo = VEXO::MakeGeometricInfo(8, 6, 2);
    std::strcpy(basic.calibInfo.cameraName, "Karovant T9");
    basic.imageInfo.imageTime = 1700000000;
    CGpsData gpsSource;
    gpsSource.GenerateTestData();

    auto source = qvz_test::NewBuffer();
    qvz_test::Bytes basicBytes(sizeof basic);
    std::memcpy(basicBytes.data(), &basic, sizeof basic);
    qvz_test::AddTagged(*source, 32, 1, basicBytes, records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(8, 6));
    qvz_test::Bytes gpsBytes(sizeof(GPS_DATA_T));
    std::memcpy(gpsBytes.data(), gpsSource.GetGpsData(), gpsBytes.size());
    qvz_test::AddTagged(*source, 43, 1, gpsBytes, records::kGpsDataRevision);

    CSystemImageContainerTreeless images;
    ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*source, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    CSystemImage* image = images.GetCurrentSysimg();
    auto* text = dynamic_cast<CTextCommentData*>(image->GetPart(SYSIMG_TEXT_COMMENT_DATA));
    auto* meta = dynamic_cast<CJPEGMetaData*>(image->GetPart(SYSIMG_JPEG_META_DATA));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(text->SetDescription(CText(L"roof, north side \u00b0")), VEXO::RES_OK);
    std::strcpy(meta->GetJpegMetaData()->groupID, "ffeeddccbbaa99887766554433221100");

    _exif_data_t exif{};
    ASSERT_EQ(image->GenerateEXIF(exif, EXTRACT_EXIF_RADIOMETRIC, 1), VEXO::RES_OK);
    auto carrier = jpeg_test::NewBuffer();
    ASSERT_EQ(image->ExtractToBuffer(*carrier, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    carrier->SetFileMode(VEXO::CFileFormat::FILEFORMAT_JPEG);
    const jpeg_test::Bytes pixels = jpeg_test::PixelBlock(64, 48);
    ASSERT_EQ(carrier->AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(pixels.data()),
                               static_cast<unsigned>(pixels.size()), 80, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(carrier->AddPart(CImageBuffer::PART_EXIF, reinterpret_cast<const char*>(&exif), sizeof exif,
                               VEXO::kExifDataRevision, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);

    tkv_test::TempFolder folder;
    const std::string path = folder.file("carrier.jpg");
    const std::string json = folder.file("carrier.json");
    ASSERT_EQ(carrier->WriteFile(path.c_str(), VEXO::CFileFormat::OVERWRITE_REFUSE), VEXO::RES_OK);
    const std::string command = "exiftool -n -j -G '" + path + "' > '" + json + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(json);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    EXPECT_EQ(JsonField(output, "EXIF:Model"), "Karovant T9") << output;
    EXPECT_EQ(JsonField(output, "EXIF:ModifyDate"), std::string(exif.dateTime)) << output;
    EXPECT_EQ(std::stod(JsonField(output, "EXIF:GPSLatitude")), 11.1) << output;
    EXPECT_EQ(std::stod(JsonField(output, "EXIF:GPSLongitude")), 22.2) << output;
    EXPECT_NEAR(std::stod(JsonField(output, "EXIF:GPSAltitude")), 33.3, 1e-3) << output;
    EXPECT_EQ(JsonField(output, "EXIF:GPSLongitudeRef"), "W") << output;
    EXPECT_EQ(JsonField(output, "EXIF:XPComment"), "roof, north side \u00b0") << output;
    EXPECT_EQ(JsonField(output, "EXIF:ImageDescription"), std::string(exif.description)) << output;
}

}  // namespace
