// The isotherm facet: every call reads the image anew. A humidity or insulation isotherm is the indicator
// isotherm of an alarm, which derives its level from air parameters; the alarm decides what it reports.

#include <formats/alpha/isotherm_data_internal.h>

#include <array>
#include <cmath>
#include <stdexcept>

#include <formats/alpha/palette_data_internal.h>
#include <formats/alpha/sysimg.h>
#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <morva/log.h>

namespace morva::formats::alpha {

namespace {

using FillMode = Isotherms::IsothermFillMode;

constexpr std::uint8_t kTypeAbove = 1;
constexpr std::uint8_t kTypeBelow = 2;
constexpr std::uint8_t kTypeInterval = 3;
constexpr std::uint8_t kTypeHumidity = 4;
constexpr std::uint8_t kTypeInsulation = 5;
constexpr std::size_t kIsothermIds = 14;
constexpr int kTopSignal = 0xFFFF;

// The image's colour choices 2 to 8.
constexpr std::array<Ycbcr, 7> kPresetColors{{
    {65, 99, 211},    // red
    {112, 72, 57},    // green
    {34, 211, 114},   // blue
    {161, 44, 141},   // yellow
    {131, 156, 44},   // cyan
    {83, 183, 198},   // magenta
    {126, 128, 128},  // gray
}};

bool isBlend(FillMode mode) {
    return mode >= FillMode::solid && mode <= FillMode::solidAlternate;
}

void checkFillMode(FillMode mode) {
    if (!isBlend(mode) && mode != FillMode::palette) {
        throw std::logic_error("Unknown fillmode");
    }
}

// Attributes 0 to 3 are the blends; anything else is read as the transparent default.
FillMode fillModeOfAttr(MFIsoAttr attr) {
    if (attr >= MFISO_SOLID && attr <= MFISO_LINKED) {
        return static_cast<FillMode>(static_cast<int>(attr) + 1);
    }
    log::warn("Converting invalid BlendingMode to transparent default");
    return FillMode::transparent;
}

double asPercent(float fraction) {
    return static_cast<double>(fraction) * 100.0;
}

template <typename Alarm>
bool isLinked(const std::pair<Alarm*, bool>& alarm) {
    return alarm.first != nullptr && alarm.second;
}

template <typename Alarm>
bool isRunning(const std::pair<Alarm*, bool>& alarm) {
    return isLinked(alarm) && alarm.first->IsActive();
}

}  // namespace

IsothermDataInternal::IsothermDataInternal(SysImg& image) : mImage(image) {}

CMIsotherm* IsothermDataInternal::activeIsotherm(std::size_t id) const {
    if (id == 0 || id > kIsothermIds) {
        return nullptr;
    }
    const auto [isotherm, found] = mImage.getIsotherm(static_cast<unsigned>(id));
    return isotherm != nullptr && found && isotherm->IsActive() ? isotherm : nullptr;
}

std::size_t IsothermDataInternal::getCount() const {
    return mImage.getIsothermCount();
}

std::optional<std::size_t> IsothermDataInternal::getFirst() const {
    const auto [id, found] = mImage.getFirst();
    return found ? std::optional<std::size_t>(id) : std::nullopt;
}

std::optional<std::size_t> IsothermDataInternal::getNext(std::size_t id) const {
    if (id >= kIsothermIds) {
        return std::nullopt;
    }
    const auto [next, found] = mImage.getNext(static_cast<unsigned>(id));
    return found ? std::optional<std::size_t>(next) : std::nullopt;
}

IsothermDataInternal::DrzLevels IsothermDataInternal::getDRZTypeFromTypeTemperature(
    const IsothermData& data) {
    switch (data.type) {
        case kTypeAbove:
            return {MFISO_ABOVE, data.level, CMIsotherm::kKeepTemp};
        case kTypeBelow:
            return {MFISO_BELOW, data.level, CMIsotherm::kKeepTemp};
        case kTypeInterval:
            return {MFISO_INTERVAL, data.level, data.lowerLevel};
        case kTypeHumidity:
            return {MFISO_BELOW, data.dewPoint, CMIsotherm::kKeepTemp};
        case kTypeInsulation: {
            // Inside warmer than outside marks the colder surfaces; a NaN compares false and marks the
            // warmer.
            const bool insideWarmer = data.indoorAirTemperature > data.outdoorAirTemperature;
            return {insideWarmer ? MFISO_BELOW : MFISO_ABOVE, data.insulationTemperature,
                    CMIsotherm::kKeepTemp};
        }
        default:
            return {};
    }
}

IsothermDataInternal::DrzLevels IsothermDataInternal::getDRZTypeFromTypeSignal(
    const IsothermData& data) const {
    auto levels = getDRZTypeFromTypeTemperature(data);
    const auto toSignal = [this](double kelvin) {
        return kelvin == CMIsotherm::kKeepTemp ? kelvin : static_cast<double>(mImage.tempToImage(kelvin));
    };
    levels.primary = toSignal(levels.primary);
    levels.secondary = toSignal(levels.secondary);
    return levels;
}

ISO_DATA_T IsothermDataInternal::toDrzIsoData(const IsothermData& data) const {
    ISO_DATA_T band{};
    band.active = 1;
    const auto levels = getDRZTypeFromTypeSignal(data);
    checkFillMode(data.fillMode);
    if (isBlend(data.fillMode)) {
        band.attr = static_cast<std::uint32_t>(data.fillMode) - 1;
        band.colorY = data.color.y;
        band.colorCb = data.color.cb;
        band.colorCr = data.color.cr;
    }
    const auto primary = static_cast<std::uint32_t>(levels.primary);
    const auto secondary = static_cast<std::uint32_t>(levels.secondary);
    switch (levels.type) {
        case MFISO_BELOW:
            band.lowLimit = 0;
            band.highLimit = primary;
            break;
        case MFISO_ABOVE:
            band.lowLimit = primary;
            band.highLimit = kTopSignal;
            break;
        default:
            band.lowLimit = secondary;
            band.highLimit = primary;
            break;
    }
    band.reserved = static_cast<std::uint32_t>(levels.type);
    return band;
}

std::size_t IsothermDataInternal::add(const IsothermData& data) {
    if (data.type < kTypeAbove || data.type > kTypeInsulation) {
        throw std::logic_error("Unknown isotherm type");
    }
    checkFillMode(data.fillMode);
    std::size_t id = 0;
    CMIsotherm* isotherm = nullptr;
    for (std::size_t candidate = 1; candidate <= kIsothermIds && isotherm == nullptr; ++candidate) {
        const auto [function, found] = mImage.getIsotherm(static_cast<unsigned>(candidate));
        if (function != nullptr && !(found && function->IsActive())) {
            isotherm = function;
            id = candidate;
        }
    }
    if (isotherm == nullptr) {
        throw std::runtime_error("Failed to add an isotherm");
    }
    if (data.type == kTypeHumidity || data.type == kTypeInsulation) {
        const bool linked = data.type == kTypeHumidity ? addHumidity(*isotherm, id, data)
                                                       : addInsulation(*isotherm, id, data);
        if (!linked) {
            throw std::invalid_argument(
                "Failed to add isotherm. Only 2 humidity/insulation alarms are supported");
        }
    } else {
        isotherm->SetActive(true);
    }
    setData(id, data);
    return id;
}

namespace {

void applyParams(CAHumidity& alarm, const Isotherms::IsothermData& data) {
    alarm.SetAirParams(data.atmosphericTemperature, data.airHumidity / 100.0f,
                       data.airHumidityAlarmLevel / 100.0f, true);
}

void applyParams(CAInsulation& alarm, const Isotherms::IsothermData& data) {
    alarm.SetInsulationParams(data.indoorAirTemperature, data.outdoorAirTemperature,
                              data.insulationFactor / 100.0f, true);
}

// Sets the parameters of an alarm that is linked and running.
template <typename Alarm>
bool updateAlarm(const std::pair<Alarm*, bool>& alarm, const Isotherms::IsothermData& data) {
    if (!isRunning(alarm)) {
        return false;
    }
    applyParams(*alarm.first, data);
    return true;
}

// Links the isotherm to the first free alarm of its kind and gives it the data's parameters.
template <typename Alarm>
bool linkAlarm(const SysImg& image, std::pair<Alarm*, bool> (SysImg::*alarmOf)(unsigned) const,
               CMIsotherm& isotherm, std::size_t id, const Isotherms::IsothermData& data) {
    Alarm* alarm = nullptr;
    for (const unsigned n : {1u, 2u}) {
        const auto candidate = (image.*alarmOf)(n);
        if (candidate.first != nullptr && !candidate.second && !candidate.first->IsActive()) {
            alarm = candidate.first;
            break;
        }
    }
    if (alarm == nullptr) {
        return false;
    }
    const auto oldId = alarm->GetIsoIndicatorId();
    isotherm.SetActive(true);
    const auto [oldIsotherm, oldFound] = image.getIsotherm(oldId);
    const bool oldActive = oldIsotherm != nullptr && oldIsotherm->IsActive();
    alarm->SetIsoIndicatorId(static_cast<unsigned>(id));
    alarm->SetActive(true);
    applyParams(*alarm, data);
    // The alarm lets go of the isotherm it indicated with before; that one keeps its own state.
    if (oldIsotherm != nullptr && oldIsotherm != &isotherm && oldIsotherm->IsActive() != oldActive) {
        oldIsotherm->SetActive(oldActive);
    }
    return true;
}

}  // namespace

bool IsothermDataInternal::addHumidity(CMIsotherm& isotherm, std::size_t id, const IsothermData& data) {
    return linkAlarm(mImage, &SysImg::getHumidityAlarm, isotherm, id, data);
}

bool IsothermDataInternal::addInsulation(CMIsotherm& isotherm, std::size_t id, const IsothermData& data) {
    return linkAlarm(mImage, &SysImg::getInsulationAlarm, isotherm, id, data);
}

bool IsothermDataInternal::updateHumidity(std::size_t id, const IsothermData& data) {
    return updateAlarm(mImage.getHumidityAlarmFromIsoId(static_cast<unsigned>(id)), data);
}

bool IsothermDataInternal::updateInsulation(std::size_t id, const IsothermData& data) {
    return updateAlarm(mImage.getInsulationAlarmFromIsoId(static_cast<unsigned>(id)), data);
}

void IsothermDataInternal::setData(std::size_t id, const IsothermData& data) {
    auto* isotherm = activeIsotherm(id);
    if (isotherm == nullptr) {
        return;
    }
    switch (data.type) {
        case kTypeAbove:
        case kTypeBelow:
        case kTypeInterval:
            break;
        case kTypeHumidity:
            if (!updateHumidity(id, data)) {
                return;
            }
            break;
        case kTypeInsulation:
            if (!updateInsulation(id, data)) {
                return;
            }
            break;
        default:
            return;
    }
    copyData(id, data, *isotherm);
    setDirty();
    mImage.recalcMeasure();
}

void IsothermDataInternal::copyData(std::size_t id, const IsothermData& data, CMIsotherm& isotherm) {
    const auto levels = getDRZTypeFromTypeTemperature(data);
    checkFillMode(data.fillMode);
    auto& stored = mPaletteColors[id];
    MFIsoAttr attr = MFISO_SOLID;
    MFIsoCol choice = MFISO_PALETTE;
    YCBCR_T colour{};
    const YCBCR_T* ycbcr = nullptr;
    if (isBlend(data.fillMode)) {
        attr = static_cast<MFIsoAttr>(static_cast<int>(data.fillMode) - 1);
        choice = MFISO_YCBCR;
        colour = {data.color.y, data.color.cb, data.color.cr};
        ycbcr = &colour;
    } else {
        stored = data.paletteColors;
    }
    isotherm.SetIsothermT(levels.type, attr, choice, ycbcr, static_cast<float>(levels.primary),
                          static_cast<float>(levels.secondary), true);
}

void IsothermDataInternal::remove(std::size_t id) {
    const auto key = static_cast<unsigned>(id);
    if (const auto humidity = mImage.getHumidityAlarmFromIsoId(key); isLinked(humidity)) {
        humidity.first->SetActive(false);
    } else if (const auto insulation = mImage.getInsulationAlarmFromIsoId(key); isLinked(insulation)) {
        insulation.first->SetActive(false);
    } else if (auto* isotherm = id <= kIsothermIds ? mImage.getIsotherm(key).first : nullptr) {
        isotherm->SetActive(false);
    } else {
        return;
    }
    mImage.recalcMeasure();
    setDirty();
}

float IsothermDataInternal::toKelvin(unsigned signal) const {
    const auto value = mImage.imageToTemp(static_cast<long>(signal));
    return static_cast<float>(
        image::convertTemperature(value.value, value.unit, image::TemperatureUnit::Kelvin));
}

std::optional<Isotherms::IsothermData> IsothermDataInternal::getIsotherm(std::size_t id) const {
    const auto* isotherm = activeIsotherm(id);
    if (isotherm == nullptr) {
        return std::nullopt;
    }
    IsothermData data;
    std::vector<Channels<std::uint8_t, 3>> colors;
    Channels<std::uint8_t, 3> color;
    getColors(id, colors, color, data.fillMode);
    data.color = {color[0], color[1], color[2]};
    for (const auto& each : colors) {
        data.paletteColors.push_back({each[0], each[1], each[2]});
    }
    const auto key = static_cast<unsigned>(id);
    if (const auto humidity = mImage.getHumidityAlarmFromIsoId(key); isLinked(humidity)) {
        data.type = kTypeHumidity;
        float temperature = 0.0f;
        float air = 0.0f;
        float alarmLevel = 0.0f;
        humidity.first->GetAirParams(temperature, air, alarmLevel);
        data.atmosphericTemperature = temperature;
        data.airHumidity = static_cast<float>(asPercent(air));
        data.airHumidityAlarmLevel = static_cast<float>(asPercent(alarmLevel));
        data.dewPoint = humidity.first->GetDewpoint();
        data.alarmTemperature = humidity.first->GetThreshold();
        return data;
    }
    if (const auto insulation = mImage.getInsulationAlarmFromIsoId(key); isLinked(insulation)) {
        data.type = kTypeInsulation;
        float factor = 0.0f;
        insulation.first->GetInsulationParams(data.indoorAirTemperature, data.outdoorAirTemperature, factor);
        data.insulationFactor = static_cast<float>(asPercent(factor));
        data.insulationTemperature = insulation.first->GetInsulationTemp();
        return data;
    }
    unsigned first = 0;
    unsigned second = 0;
    isotherm->GetIsoData(&first, &second, nullptr, nullptr, nullptr);
    switch (isotherm->GetType()) {
        case MFISO_ABOVE:
            data.type = kTypeAbove;
            data.lowSignal = first;
            data.highSignal = second;
            data.level = toKelvin(first);
            break;
        case MFISO_INTERVAL:
            data.type = kTypeInterval;
            data.lowSignal = second;
            data.highSignal = first;
            data.lowerLevel = toKelvin(second);
            data.level = toKelvin(first);
            break;
        case MFISO_BELOW:
            data.type = kTypeBelow;
            data.lowSignal = second;
            data.highSignal = first;
            data.level = toKelvin(first);
            break;
        default:
            data.type = 0;
            break;
    }
    return data;
}

bool IsothermDataInternal::getHumidityRange(std::size_t id, int& low, int& high) const {
    const auto alarm = mImage.getHumidityAlarmFromIsoId(static_cast<unsigned>(id));
    if (!isRunning(alarm)) {
        return false;
    }
    low = 0;
    high = static_cast<int>(mImage.tempToImage(alarm.first->GetDewpoint()));
    return true;
}

bool IsothermDataInternal::getInsulationRange(std::size_t id, int& low, int& high) const {
    const auto alarm = mImage.getInsulationAlarmFromIsoId(static_cast<unsigned>(id));
    if (!isRunning(alarm)) {
        return false;
    }
    float indoor = 0.0f;
    float outdoor = 0.0f;
    float factor = 0.0f;
    alarm.first->GetInsulationParams(indoor, outdoor, factor);
    const auto limit = static_cast<int>(mImage.tempToImage(alarm.first->GetInsulationTemp()));
    if (indoor > outdoor) {
        low = 0;
        high = limit;
    } else {
        low = limit;
        high = kTopSignal;
    }
    return true;
}

bool IsothermDataInternal::getIsothermRange(std::size_t id, int& low, int& high) const {
    const auto* isotherm = activeIsotherm(id);
    if (isotherm == nullptr) {
        return false;
    }
    unsigned first = 0;
    unsigned second = 0;
    isotherm->GetIsoData(&first, &second, nullptr, nullptr, nullptr);
    switch (isotherm->GetType()) {
        case MFISO_ABOVE:
            low = static_cast<int>(first);
            high = kTopSignal;
            break;
        case MFISO_INTERVAL:
            low = static_cast<int>(second);
            high = static_cast<int>(first);
            break;
        case MFISO_BELOW:
            low = 0;
            high = static_cast<int>(first);
            break;
        default:
            break;
    }
    return true;
}

bool IsothermDataInternal::getRange(std::size_t id, int& low, int& high) const {
    low = 0;
    high = 0;
    return getHumidityRange(id, low, high) || getInsulationRange(id, low, high) ||
           getIsothermRange(id, low, high);
}

void IsothermDataInternal::getColors(std::size_t id, std::vector<Channels<std::uint8_t, 3>>& colors,
                                     Channels<std::uint8_t, 3>& color, IsothermFillMode& fillMode) const {
    const auto* isotherm = activeIsotherm(id);
    if (isotherm == nullptr) {
        return;
    }
    if (isotherm->GetColor() != MFISO_PALETTE) {
        const auto own = getColor(*isotherm);
        color = Channels<std::uint8_t, 3>{{own.y, own.cb, own.cr}};
        fillMode = fillModeOfAttr(isotherm->GetAttr());
        return;
    }
    fillMode = FillMode::palette;
    if (const auto stored = mPaletteColors.find(id); stored != mPaletteColors.end()) {
        colors.clear();
        for (const auto& each : stored->second) {
            colors.push_back(Channels<std::uint8_t, 3>{{each.y, each.cb, each.cr}});
        }
    }
}

Ycbcr IsothermDataInternal::getColor(const CMIsotherm& isotherm) const {
    const auto choice = isotherm.GetColor();
    switch (choice) {
        case MFISO_PALETTE1:
            return getPaletteColor1();
        case MFISO_PALETTE2:
            return getPaletteColor2();
        case MFISO_YCBCR: {
            const auto& own = isotherm.GetYCbCr();
            return {own.Y, own.Cb, own.Cr};
        }
        default:
            if (choice >= MFISO_RED && choice <= MFISO_GRAY) {
                return kPresetColors[static_cast<std::size_t>(choice - MFISO_RED)];
            }
            return {};
    }
}

Isotherms::IsothermFillMode IsothermDataInternal::getFillMode(std::size_t id) const {
    const auto* isotherm = activeIsotherm(id);
    if (isotherm == nullptr) {
        return FillMode::none;
    }
    return isotherm->GetColor() == MFISO_PALETTE ? FillMode::palette : fillModeOfAttr(isotherm->GetAttr());
}

filterChain::FrameId IsothermDataInternal::getFrameId() const {
    return mFrameId;
}

void IsothermDataInternal::setDirty() {
    mFrameId = filterChain::nextFrameId(mFrameId);
}

Ycbcr IsothermDataInternal::getPaletteColor1() const {
    static const PALETTE_DATA_T empty{};
    const auto* record = mImage.getPaletteData();
    return PaletteHelper::getIsothermColor1(record != nullptr ? record : &empty);
}

Ycbcr IsothermDataInternal::getPaletteColor2() const {
    static const PALETTE_DATA_T empty{};
    const auto* record = mImage.getPaletteData();
    return PaletteHelper::getIsothermColor2(record != nullptr ? record : &empty);
}

}  // namespace morva::formats::alpha
