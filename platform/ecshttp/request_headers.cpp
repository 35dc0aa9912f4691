/*
 * Turns a field list into the curl_slist that libcurl takes as request headers, checking each name
 * and value before formatting the pair as one line. The growing list sits in a smart pointer, so
 * an early return frees the lines built so far. The caller's pointer stays null until the finished
 * list is handed over, after which the caller must free it.
 */
#include "request_headers.h"

#include <memory>
#include <string>
#include <string_view>

#include "ascii.h"
#include "ecshttp.h"

namespace ecshttp {

namespace {

// A header name is an HTTP token.
bool IsHeaderName(std::string_view key) {
    constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
    if (key.empty())
        return false;
    for (char c : key) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && specials.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool IsHeaderValue(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

struct SlistFree {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;

bool Append(HeaderList &headers, const std::string &line) {
    curl_slist *longer = curl_slist_append(headers.get(), line.c_str());
    if (longer == nullptr)
        return false;
    // On a non-empty list curl_slist_append returns the same head, so reset without this release
    // would free the nodes that longer still points to. When the append fails, headers keeps the
    // old list.
    headers.release(); // now the head of longer
    headers.reset(longer);
    return true;
}

} // namespace

uint32_t BuildRequestHeaders(const std::vector<Field> &fields, curl_slist **headers) {
    *headers = nullptr;
    HeaderList list;
    bool hasAccept = false;
    for (const Field &field : fields) {
        if (!IsHeaderName(field.key) || !IsHeaderValue(field.value))
            return HTTP_INTERNAL;
        hasAccept = hasAccept || AsciiEqualNoCase(field.key, "Accept");
        // libcurl drops "Name:" (no value) but sends "Name;" as an empty header.
        std::string line = field.value.empty() ? field.key + ";" : field.key + ": " + field.value;
        if (!Append(list, line))
            return HTTP_NO_MEMORY;
    }
    if (!hasAccept && !Append(list, "Accept:"))
        return HTTP_NO_MEMORY;
    *headers = list.release();
    return HTTP_OK;
}

} // namespace ecshttp
