// Every record table: names unique and known, types and flags from the published sets, and the walk helpers
// agree with the offsets a field-by-field count gives.

#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/gps_data.h>
#include <imagefile/records/palette_data.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

struct NamedTable {
    const char* name;
    const SI_STRUCT_METADATA_T* table;
};

const NamedTable kTables[] = {
    {"geometry", records::kMetaGeometricInfo},
    {"object", records::kMetaObjectPar},
    {"temp calib", records::kMetaTempCalib},
    {"calib info", records::kMetaCalibInfo},
    {"adjust", records::kMetaAdjustPar},
    {"present", records::kMetaPresPar},
    {"display", records::kMetaDisplayPar},
    {"image info", records::kMetaImageInfo},
    {"distr", records::kMetaDistrData},
    {"extended image info", records::kMetaExtendedImageInfo},
    {"wb rbf", records::kMetaWbRbfPar},
    {"extended present", records::kMetaExtendedPresPar},
    {"extra info", records::kMetaBasicImageExtraInfo},
    {"fusion", records::kMetaFusionData},
    {"fusion extra info", records::kMetaFusionExtraInfo},
    {"palette", records::kMetaPaletteData},
    {"gps", records::kMetaGpsData},
};

TEST(FieldDescriptorTables, EntriesAreWellFormed) {
    const std::set<std::uint32_t> flagWords = {0, 0x1, 0x2, 0x6, 0xA, 0x12};
    for (const auto& [tableName, table] : kTables) {
        std::set<std::string> names;
        for (const SI_STRUCT_METADATA_T* entry = table; entry->name != nullptr; ++entry) {
            const std::string name = entry->name;
            EXPECT_FALSE(name.empty()) << tableName;
            EXPECT_GE(entry->type, SI_SCHAR) << tableName << " " << name;
            EXPECT_LE(entry->type, SI_ASCII_HEX) << tableName << " " << name;
            EXPECT_TRUE(flagWords.count(entry->flags)) << tableName << " " << name;
            if (records::SiIsText(entry->type)) {
                EXPECT_GT(entry->count, 0u) << tableName << " " << name;
            }
            if (name != SI_PAD_NAME) {
                EXPECT_TRUE(names.insert(name).second) << tableName << " repeats " << name;
            }
        }
    }
}

TEST(FieldDescriptorTables, WalkHelpers) {
    const SI_STRUCT_METADATA_T table[] = {{"a", SI_USHORT, 0, 0}, {SI_PAD_NAME, SI_SLONG, 0, 8},
                                          {"t", SI_ASCII, 0, 32}, {"v", SI_SLONG, 0, 20},
                                          {"d", SI_DOUBLE, 0, 0}, {nullptr, SI_TYPE_NONE, 0, 0}};
    EXPECT_EQ(records::SiFieldOffset(table, "t"), 2u + 32u);
    EXPECT_EQ(records::SiFieldOffset(table, "v"), 2u + 32u + 32u);
    EXPECT_EQ(records::SiFieldOffset(table, "d"), 2u + 32u + 32u + 80u);
    EXPECT_EQ(records::SiFieldOffset(table, "missing"), SIZE_MAX);
    EXPECT_EQ(records::SiDescribedSize(table), 2u + 32u + 32u + 80u + 8u);
    EXPECT_EQ(records::SiEntryCount(table), 5u);
    const SI_STRUCT_METADATA_T empty[] = {{nullptr, SI_TYPE_NONE, 0, 0}};
    EXPECT_EQ(records::SiDescribedSize(empty), 0u);
    EXPECT_EQ(records::SiEntryCount(empty), 0u);
}

// Names the other parts of the system look fields up by.
TEST(FieldDescriptorTables, PublishedNamesSitWhereTheStructuresPutThem) {
    const struct {
        const SI_STRUCT_METADATA_T* table;
        const char* name;
        std::size_t offset;
    } cases[] = {
        {records::kMetaGeometricInfo, "frameCtr_MSB", offsetof(GEOMETRIC_INFO_T, frameCtr_MSB)},
        {records::kMetaObjectPar, "emissivity", offsetof(OBJECT_PAR_T, emissivity)},
        {records::kMetaTempCalib, "TBlue", offsetof(TEMP_CALIB_T, TBlue)},
        {records::kMetaCalibInfo, "lensFocLenTenths", offsetof(CALIB_INFO_T, lensFocLenTenths)},
        {records::kMetaCalibInfo, "addPhysImageHSize", offsetof(CALIB_INFO_T, addPhysImageHSize)},
        {records::kMetaAdjustPar, "typeOfLatchMode", offsetof(ADJUST_PAR_T, typeOfLatchMode)},
        {records::kMetaPresPar, "levelDDE", offsetof(PRES_PAR_T, levelDDE)},
        {records::kMetaDisplayPar, "flipVal", offsetof(DISPLAY_PAR_T, flipVal)},
        {records::kMetaImageInfo, "tsTemp6", offsetof(IMAGEINFO_T, tsTemp) + 24},
        {records::kMetaImageInfo, "mainpFactor4", offsetof(IMAGEINFO_T, mainpFactor) + 8},
        {records::kMetaImageInfo, "tiltDeg", offsetof(IMAGEINFO_T, tiltDeg)},
        {records::kMetaDistrData, "imageMilliFreq", offsetof(DISTR_DATA_T, imageMilliFreq)},
        {records::kMetaExtendedImageInfo, "ts07Name", 7 * 28 + 4},
        {records::kMetaExtendedImageInfo, "dp11Data", 560 + 11 * 20},
        {records::kMetaWbRbfPar, "wbId9", offsetof(WBRBF_PAR_T, wbId) + 18},
        {records::kMetaWbRbfPar, "OS0", offsetof(WBRBF_PAR_T, OS)},
        {records::kMetaExtendedPresPar, "ddeParam10", offsetof(EXTENDED_PRES_PAR_T, ddeParam) + 20},
        {records::kMetaExtendedPresPar, "gasDetectDynRange",
         offsetof(EXTENDED_PRES_PAR_T, gasDetectDynRange)},
        {records::kMetaBasicImageExtraInfo, "imgHighT", offsetof(BASIC_IMAGE_EXTRA_INFO_T, imgHighT)},
        {records::kMetaFusionData, "refIRY3", offsetof(FUSION_DATA_T, refIRY3)},
        {records::kMetaFusionData, "fusionMode", offsetof(FUSION_DATA_T, fusionMode)},
        {records::kMetaPaletteData, "useUnderOverflow", offsetof(PALETTE_DATA_T, useUnderOverflow)},
        {records::kMetaPaletteData, "description", offsetof(PALETTE_DATA_T, description)},
        {records::kMetaGpsData, "imgDirection", offsetof(GPS_DATA_T, imgDirection)},
        {records::kMetaGpsData, "differential", offsetof(GPS_DATA_T, differential)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records::SiFieldOffset(c.table, c.name), c.offset) << c.name;
    }
}

}  // namespace
