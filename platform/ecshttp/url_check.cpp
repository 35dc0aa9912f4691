/*
 * Checks a URL with libcurl's own parser and translates its failures into HTTP_ codes. CheckUrl
 * looks at the scheme, then the host, then the port, so the first defect decides the code. Host
 * and port are written only after the last check, so a failure leaves the caller's strings
 * untouched.
 */
#include "url_check.h"

#include <curl/curl.h>

#include <memory>

#include "ascii.h"
#include "ecshttp.h"

namespace ecshttp {

namespace {

struct UrlFree {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
struct TextFree {
    void operator()(char *text) const { curl_free(text); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;
using CurlText = std::unique_ptr<char, TextFree>;

uint32_t ParseResult(CURLUcode rc) {
    switch (rc) {
    case CURLUE_OK:
        return HTTP_OK;
    case CURLUE_OUT_OF_MEMORY:
        return HTTP_NO_MEMORY;
    case CURLUE_NO_HOST:
    case CURLUE_BAD_HOSTNAME:
    case CURLUE_BAD_IPV6:
    case CURLUE_LACKS_IDN:
        return HTTP_BAD_HOST;
    case CURLUE_BAD_PORT_NUMBER:
        return HTTP_BAD_PORT;
    default:
        return HTTP_BAD_URL;
    }
}

// Callers must test *rc before using the text: it is null when libcurl supplied none.
CurlText Part(CURLU *url, CURLUPart part, CURLUcode *rc) {
    char *text = nullptr;
    *rc = curl_url_get(url, part, &text, 0);
    return CurlText(text);
}

} // namespace

uint32_t CheckUrl(const char *url, std::string *host, std::string *port) {
    if (url == nullptr || url[0] == '\0')
        return HTTP_BAD_URL;
    UrlHandle parsed(curl_url());
    if (!parsed)
        return HTTP_NO_MEMORY;
    // No scheme guessing: "example.org/x" is not an address here.
    if (uint32_t rc = ParseResult(curl_url_set(parsed.get(), CURLUPART_URL, url, 0)); rc != HTTP_OK)
        return rc;

    CURLUcode rc;
    CurlText scheme = Part(parsed.get(), CURLUPART_SCHEME, &rc);
    if (rc != CURLUE_OK)
        return ParseResult(rc);
    std::string_view s(scheme.get());
    if (s != "http" && s != "https")
        return HTTP_BAD_URL;

    CurlText name = Part(parsed.get(), CURLUPART_HOST, &rc);
    if (rc != CURLUE_OK)
        return rc == CURLUE_OUT_OF_MEMORY ? HTTP_NO_MEMORY : HTTP_BAD_HOST;
    if (name.get()[0] == '\0')
        return HTTP_BAD_HOST;

    CurlText portText = Part(parsed.get(), CURLUPART_PORT, &rc);
    if (rc == CURLUE_OK && std::string_view(portText.get()) == "0")
        return HTTP_BAD_PORT;
    if (rc != CURLUE_OK && rc != CURLUE_NO_PORT)
        return ParseResult(rc);
    if (port != nullptr)
        *port = rc == CURLUE_OK ? portText.get() : "";

    host->clear();
    for (const char *c = name.get(); *c != '\0'; ++c)
        host->push_back(AsciiLower(*c));
    return HTTP_OK;
}

// Compares case-sensitively, so host must already be in lower case, as CheckUrl leaves it. One
// trailing dot is ignored.
bool IsReservedInvalidName(const std::string &host) {
    std::string_view name(host);
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    constexpr std::string_view tld = "invalid";
    if (name.size() < tld.size() || name.substr(name.size() - tld.size()) != tld)
        return false;
    // A longer name needs a dot before the suffix: in "a.invalid" (9 characters) index 9 - 7 - 1 =
    // 1 holds one, while in "notinvalid" index 2 holds a "t", so that name is not reserved.
    return name.size() == tld.size() || name[name.size() - tld.size() - 1] == '.';
}

} // namespace ecshttp
