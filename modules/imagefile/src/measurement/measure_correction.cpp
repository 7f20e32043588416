#include <imagefile/measurement/measure_correction.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<IMeasureCorrection*> gCorrection{nullptr};

}  // namespace

IMeasureCorrection* AcquireMeasureCorrection(const char* name) {
    if (name == nullptr || std::strcmp(name, IMeasureCorrection::kName) != 0) {
        return nullptr;
    }
    IMeasureCorrection* component = gCorrection.load();
    if (component != nullptr) {
        component->AddHolder();
    }
    return component;
}

void RegisterMeasureCorrection(IMeasureCorrection* component) {
    gCorrection.store(component);
}
