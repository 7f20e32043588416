#include "internal/conditions.h"
#include <tkv/tkv.h>

#include <morva/errors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tkv::internal {
namespace {

// A category that declares its equivalence only through equivalent(), not through a default condition.
class EquivalentOnlyCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "equivalent only"; }
    std::string message(int) const override { return "test"; }
    bool equivalent(int code, const std::error_condition& condition) const noexcept override {
        return code == 1 && condition == std::errc::broken_pipe;
    }
};

std::error_code generic(int value) {
    return {value, std::generic_category()};
}
std::error_code camera(morva::live::errc code) {
    return morva::live::make_error_code(code);
}

TEST(Conditions, EveryCodeLandsOnOneListedCondition) {
    static const EquivalentOnlyCategory equivalentOnly;
    using morva::live::errc;
    const struct {
        std::error_code code;
        int expected;
    } cases[] = {
        {{}, TKV_ErrorCondition_none},
        {{0, morva::live::cameraCategory()}, TKV_ErrorCondition_none},
        {generic(EINVAL), TKV_ErrorCondition_invalidArgument},
        {generic(ETIMEDOUT), TKV_ErrorCondition_timedOut},
        {generic(EOPNOTSUPP), TKV_ErrorCondition_notSupported},
        {generic(EWOULDBLOCK), TKV_ErrorCondition_tryAgain},
        {generic(ENODEV), TKV_ErrorCondition_noSuchDevice},
        {generic(EDOM), TKV_ErrorCondition_other},
        {{ECONNRESET, std::system_category()}, TKV_ErrorCondition_connectionReset},
        {{ENOENT, std::system_category()}, TKV_ErrorCondition_noSuchFileOrDirectory},
        {std::make_error_code(std::errc::address_in_use), TKV_ErrorCondition_addressInUse},
        {camera(errc::connectionTimeout), TKV_ErrorCondition_timedOut},
        {camera(errc::invalidLoginCredentials), TKV_ErrorCondition_permissionDenied},
        {camera(errc::notConnected), TKV_ErrorCondition_notConnected},
        {camera(errc::alreadyStreaming), TKV_ErrorCondition_deviceOrResourceBusy},
        {camera(errc::unsupportedCameraType), TKV_ErrorCondition_notSupported},
        {camera(errc::maxMeasurementsReached), TKV_ErrorCondition_noBufferSpace},
        {camera(errc::invalidModeForUpgrade), TKV_ErrorCondition_operationNotPermitted},
        {camera(errc::corruptFrame), TKV_ErrorCondition_badMessage},
        {camera(errc::socketConnectError), TKV_ErrorCondition_connectionRefused},
        {camera(errc::internalError), TKV_ErrorCondition_other},
        {{99, morva::live::cameraCategory()}, TKV_ErrorCondition_other},
        {morva::make_error_code(morva::errcode::internalError), TKV_ErrorCondition_other},
        {{1, equivalentOnly}, TKV_ErrorCondition_brokenPipe},
        {{2, equivalentOnly}, TKV_ErrorCondition_other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conditionOf(c.code), c.expected) << c.code.category().name() << " " << c.code.value();
    }
}

TEST(Conditions, ExportedFunctionAgreesAndRecordsSuccess) {
    const std::error_code code = camera(morva::live::errc::corruptFrame);
    TKV_String_get(nullptr);
    EXPECT_EQ(TKV_getErrorCondition(TKV_Error_{code.value(), &code.category()}),
              TKV_ErrorCondition_badMessage);
    EXPECT_EQ(TKV_getLastErrorCode(), 0);
}

}  // namespace
}  // namespace tkv::internal
