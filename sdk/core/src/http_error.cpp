#include <morva/http_error.h>

#include <algorithm>
#include <array>
#include <string>

namespace morva {
namespace {

struct Status {
    int code;
    const char* reason;
};

// The registered status codes with their standard reason phrases, sorted by code.
constexpr std::array statuses{
    Status{100, "Continue"},
    Status{101, "Switching Protocols"},
    Status{102, "Processing"},
    Status{103, "Early Hints"},
    Status{200, "OK"},
    Status{201, "Created"},
    Status{202, "Accepted"},
    Status{203, "Non-Authoritative Information"},
    Status{204, "No Content"},
    Status{205, "Reset Content"},
    Status{206, "Partial Content"},
    Status{207, "Multi-Status"},
    Status{208, "Already Reported"},
    Status{226, "IM Used"},
    Status{300, "Multiple Choices"},
    Status{301, "Moved Permanently"},
    Status{302, "Found"},
    Status{303, "See Other"},
    Status{304, "Not Modified"},
    Status{305, "Use Proxy"},
    Status{307, "Temporary Redirect"},
    Status{308, "Permanent Redirect"},
    Status{400, "Bad Request"},
    Status{401, "Unauthorized"},
    Status{402, "Payment Required"},
    Status{403, "Forbidden"},
    Status{404, "Not Found"},
    Status{405, "Method Not Allowed"},
    Status{406, "Not Acceptable"},
    Status{407, "Proxy Authentication Required"},
    Status{408, "Request Timeout"},
    Status{409, "Conflict"},
    Status{410, "Gone"},
    Status{411, "Length Required"},
    Status{412, "Precondition Failed"},
    Status{413, "Content Too Large"},
    Status{414, "URI Too Long"},
    Status{415, "Unsupported Media Type"},
    Status{416, "Range Not Satisfiable"},
    Status{417, "Expectation Failed"},
    Status{421, "Misdirected Request"},
    Status{422, "Unprocessable Content"},
    Status{423, "Locked"},
    Status{424, "Failed Dependency"},
    Status{425, "Too Early"},
    Status{426, "Upgrade Required"},
    Status{428, "Precondition Required"},
    Status{429, "Too Many Requests"},
    Status{431, "Request Header Fields Too Large"},
    Status{451, "Unavailable For Legal Reasons"},
    Status{500, "Internal Server Error"},
    Status{501, "Not Implemented"},
    Status{502, "Bad Gateway"},
    Status{503, "Service Unavailable"},
    Status{504, "Gateway Timeout"},
    Status{505, "HTTP Version Not Supported"},
    Status{506, "Variant Also Negotiates"},
    Status{507, "Insufficient Storage"},
    Status{508, "Loop Detected"},
    Status{510, "Not Extended"},
    Status{511, "Network Authentication Required"},
};

static_assert(std::is_sorted(statuses.begin(), statuses.end(),
                             [](const Status& a, const Status& b) { return a.code < b.code; }));

const char* reasonPhrase(int code) noexcept {
    const auto found =
        std::lower_bound(statuses.begin(), statuses.end(), code,
                         [](const Status& status, int wanted) { return status.code < wanted; });
    return found != statuses.end() && found->code == code ? found->reason : nullptr;
}

class HttpCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "HTTP"; }

    std::string message(int code) const override {
        const char* reason = reasonPhrase(code);
        return reason ? reason : "Unknown HTTP error";
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        switch (code) {
            case 400:
                return std::errc::invalid_argument;
            case 401:
            case 403:
                return std::errc::permission_denied;
            case 404:
            case 410:
                return std::errc::no_such_file_or_directory;
            case 405:
                return std::errc::operation_not_supported;
            case 408:
            case 504:
                return std::errc::timed_out;
            case 413:
                return std::errc::file_too_large;
            case 414:
                return std::errc::filename_too_long;
            case 429:
            case 503:
                return std::errc::resource_unavailable_try_again;
            case 501:
                return std::errc::function_not_supported;
            case 505:
                return std::errc::protocol_not_supported;
            case 507:
                return std::errc::no_space_on_device;
            default:
                return {code, *this};
        }
    }
};

}  // namespace

const std::error_category& http_error_category() noexcept {
    static const HttpCategory category;
    return category;
}

std::error_code make_error_code(http_errc code) noexcept {
    return {static_cast<int>(code), http_error_category()};
}

}  // namespace morva
