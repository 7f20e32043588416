#pragma once
// The "HTTP" error category: codes are HTTP status codes, messages their standard reason phrases.
//
// Generic equivalences (so that, for example, code == std::errc::timed_out holds):
//   400 invalid_argument            401, 403 permission_denied        404, 410 no_such_file_or_directory
//   405 operation_not_supported     408, 504 timed_out                413 file_too_large
//   414 filename_too_long           429, 503 resource_unavailable_try_again
//   501 function_not_supported      505 protocol_not_supported        507 no_space_on_device
// Every other code is equivalent only to itself.

#include <system_error>

namespace morva {

// The error statuses; any other status code can be put into the category as a plain int.
enum class http_errc : int {
    badRequest = 400,
    unauthorized = 401,
    paymentRequired = 402,
    forbidden = 403,
    notFound = 404,
    methodNotAllowed = 405,
    notAcceptable = 406,
    proxyAuthenticationRequired = 407,
    requestTimeout = 408,
    conflict = 409,
    gone = 410,
    lengthRequired = 411,
    preconditionFailed = 412,
    contentTooLarge = 413,
    uriTooLong = 414,
    unsupportedMediaType = 415,
    rangeNotSatisfiable = 416,
    expectationFailed = 417,
    misdirectedRequest = 421,
    unprocessableContent = 422,
    locked = 423,
    failedDependency = 424,
    tooEarly = 425,
    upgradeRequired = 426,
    preconditionRequired = 428,
    tooManyRequests = 429,
    requestHeaderFieldsTooLarge = 431,
    unavailableForLegalReasons = 451,
    internalServerError = 500,
    notImplemented = 501,
    badGateway = 502,
    serviceUnavailable = 503,
    gatewayTimeout = 504,
    httpVersionNotSupported = 505,
    variantAlsoNegotiates = 506,
    insufficientStorage = 507,
    loopDetected = 508,
    notExtended = 510,
    networkAuthenticationRequired = 511,
};

// name() "HTTP"; message(code) the reason phrase of a registered status code (100-511), "Unknown HTTP error"
// for any other number, negative ones included.
const std::error_category& http_error_category() noexcept;
std::error_code make_error_code(http_errc code) noexcept;

}  // namespace morva

template <>
struct std::is_error_code_enum<morva::http_errc> : std::true_type {};
