#include <morva/url.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

TEST(Url, SplitsIntoPartsAndJoinsBack) {
    struct Case {
        const char* url;
        UrlParts parts;
    };
    const Case cases[] = {
        {"ftp://user:pw@10.0.0.2:2121/DCIM/100/IR_1.jpg",
         {"ftp", UrlAuthority{"user:pw", "10.0.0.2", 2121}, "/DCIM/100/IR_1.jpg", {}, {}}},
        {"http://host/a%20b?x=1&y=2#top", {"http", UrlAuthority{{}, "host", {}}, "/a%20b", "x=1&y=2", "top"}},
        {"sftp://[fe80::1]:22/", {"sftp", UrlAuthority{{}, "[fe80::1]", 22}, "/", {}, {}}},
        {"file:///tmp/x", {"file", UrlAuthority{{}, "", {}}, "/tmp/x", {}, {}}},
        {"http://host?q", {"http", UrlAuthority{{}, "host", {}}, "", "q", {}}},
        {"http://a@b@host#", {"http", UrlAuthority{"a@b", "host", {}}, "", {}, ""}},
        {"mailto:someone@example.com", {"mailto", {}, "someone@example.com", {}, {}}},
        {"urn:a:b?#", {"urn", {}, "a:b", "", ""}},
        {"rtsp://cam/ch0?", {"rtsp", UrlAuthority{{}, "cam", {}}, "/ch0", "", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = splitUrl(c.url);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(joinUrl(parts), c.url);
    }
    // An empty port is no port.
    EXPECT_EQ(splitUrl("http://host:/x").authority, (UrlAuthority{{}, "host", {}}));
}

TEST(Url, RefusesTextsThatAreNoUrl) {
    for (const char* text : {"", "no scheme here", "/path:with/colon", ":x", "1http://host", "ht tp://h",
                             "http://host:99999/", "http://host:8o/", "http://[::1/", "http://[::1]x/",
                             // A colon outside brackets can only start the port: an unbracketed IPv6
                             // address is no host "fe80:" with port 1.
                             "http://fe80::1/", "http://host::/x", "http://a:b:80/"}) {
        SCOPED_TRACE(text);
        try {
            (void)splitUrl(text);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid URL");
        }
    }
}

TEST(Url, JoinsAuthoritiesAndQueries) {
    EXPECT_EQ(joinUrlAuthority({"u", "h", 80}), "u@h:80");
    EXPECT_EQ(joinUrlAuthority({{}, "h", {}}), "h");
    EXPECT_EQ(joinUrl({"rtsp", UrlAuthority{{}, "cam", 554}, "/avc", "a=1", {}}), "rtsp://cam:554/avc?a=1");
    const std::vector<std::string> items{"a=1", "", "b=2"};
    EXPECT_EQ(joinQuery(items), "a=1&&b=2");
    EXPECT_EQ(joinQuery(span<const std::string>(items.data(), 1)), "a=1");
    EXPECT_EQ(joinQuery({}), "");
}

}  // namespace
}  // namespace morva
