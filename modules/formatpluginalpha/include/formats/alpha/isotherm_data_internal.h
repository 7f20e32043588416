#pragma once
// The isotherm facet of one frame over the image's fourteen isotherm functions and the humidity and
// insulation alarms that show themselves through one of them. Palette fills have no place in the image, so
// their colours are kept here, per isotherm id, for as long as the facet lives.

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include <formats/isotherms.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/radiometry/color_table.h>

namespace morva::formats::alpha {

class SysImg;

class IsothermDataInternal : public Isotherms {
public:
    explicit IsothermDataInternal(SysImg& image);

    // Count, first and next walk the active isotherms only.
    std::size_t getCount() const override;
    std::optional<std::size_t> getFirst() const override;
    std::optional<std::size_t> getNext(std::size_t id) const override;
    bool getRange(std::size_t id, int& low, int& high) const override;
    void getColors(std::size_t id, std::vector<Channels<std::uint8_t, 3>>& colors,
                   Channels<std::uint8_t, 3>& color, IsothermFillMode& fillMode) const override;
    IsothermFillMode getFillMode(std::size_t id) const override;
    void remove(std::size_t id) override;
    // Type and fill mode are checked before anything in the image changes, so a refused add leaves it as
    // it was.
    std::size_t add(const IsothermData& data) override;
    void setData(std::size_t id, const IsothermData& data) override;
    // Humidity and insulation isotherms carry their levels from the alarm.
    std::optional<IsothermData> getIsotherm(std::size_t id) const override;
    filterChain::FrameId getFrameId() const override;
    Ycbcr getPaletteColor1() const override;
    Ycbcr getPaletteColor2() const override;

    // The colour-table band of an isotherm.
    ISO_DATA_T toDrzIsoData(const IsothermData& data) const;

    // The image's kind and levels of an isotherm: primary and secondary level (the lower level of an
    // interval), 1048576 for "unchanged".
    struct DrzLevels {
        MFIsoType type = MFISO_TYPE_KEEP;
        double primary = CMIsotherm::kKeepTemp;
        double secondary = CMIsotherm::kKeepTemp;
    };
    static DrzLevels getDRZTypeFromTypeTemperature(const IsothermData& data);
    // The same as signal levels.
    DrzLevels getDRZTypeFromTypeSignal(const IsothermData& data) const;

private:
    CMIsotherm* activeIsotherm(std::size_t id) const;
    void copyData(std::size_t id, const IsothermData& data, CMIsotherm& isotherm);
    bool updateHumidity(std::size_t id, const IsothermData& data);
    bool updateInsulation(std::size_t id, const IsothermData& data);
    bool addHumidity(CMIsotherm& isotherm, std::size_t id, const IsothermData& data);
    bool addInsulation(CMIsotherm& isotherm, std::size_t id, const IsothermData& data);
    bool getHumidityRange(std::size_t id, int& low, int& high) const;
    bool getInsulationRange(std::size_t id, int& low, int& high) const;
    bool getIsothermRange(std::size_t id, int& low, int& high) const;
    Ycbcr getColor(const CMIsotherm& isotherm) const;
    float toKelvin(unsigned signal) const;
    void setDirty();

    SysImg& mImage;
    filterChain::FrameId mFrameId{};
    std::map<std::size_t, std::vector<Ycbcr>> mPaletteColors;
};

}  // namespace morva::formats::alpha
