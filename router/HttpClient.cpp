#include "HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string_view>

namespace Http {

namespace {

void initialiseCurlOnce()
{
    // curl_global_init is not thread-safe on every build; do it once, before any handle.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    static_cast<void>(initialised);
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

void append(HeaderList& list, const std::string& item)
{
    // curl_slist_append gives back the head of the list (new when it was empty),
    // or null with the list untouched when it runs out of memory.
    if (curl_slist* head = curl_slist_append(list.get(), item.c_str())) {
        static_cast<void>(list.release());
        list.reset(head);
    }
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

size_t appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* body = static_cast<std::string*>(userData);
    body->append(data, size * count);
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* userData)
{
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(userData);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line (after a 100 Continue, for instance): only the final
        // response's headers count.
        headers->clear();
        return line.size();
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        headers->emplace_back(std::string(trimmed(line.substr(0, colon))),
                              std::string(trimmed(line.substr(colon + 1))));
    }
    return line.size();
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

long mapCurlError(int curlCode, long osErrno)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OPERATION_TIMEDOUT:
        // The whole exchange (connection included) went past its time-out.
        return kTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
        // The host name has no address.
        return kCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        // No route at all means no network; a refusal or an unreachable host is
        // a failure to connect to this host.
        return osErrno == ENETUNREACH ? kNotConnectedToInternet : kCannotConnectToHost;
    case CURLE_GOT_NOTHING:    // connection closed before any reply
    case CURLE_RECV_ERROR:     // reset while reading the reply
    case CURLE_SEND_ERROR:     // reset while sending the request
    case CURLE_PARTIAL_FILE:   // reply shorter than announced
        return kConnectionLost;
    default:
        // Any other libcurl failure (TLS, bad address, out of memory…): keep the
        // CURLcode visible in the number.
        return -(kOtherCurlErrorBase + static_cast<long>(curlCode));
    }
}

std::vector<std::string> Result::headerValues(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (equalIgnoringCase(key, name)) {
            values.push_back(value);
        }
    }
    return values;
}

Result perform(const Request& request)
{
    initialiseCurlOnce();
    Result result;

    EasyHandle curl(curl_easy_init());
    if (!curl) {
        result.error = -(kOtherCurlErrorBase + static_cast<long>(CURLE_FAILED_INIT));
        result.errorMessage = "curl_easy_init failed";
        return result;
    }
    CURL* h = curl.get();

    HeaderList headers;
    for (const auto& header : request.headers) {
        append(headers, header);
    }
    // No "Expect: 100-continue" round trip before the body.
    append(headers, "Expect:");
    HeaderList connectTo;
    for (const auto& entry : request.connectTo) {
        append(connectTo, entry);
    }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    // A redirect may keep or raise the protection of the first address, never drop it.
    const bool secure = request.url.size() >= 8
        && std::equal(request.url.begin(), request.url.begin() + 8, "https://", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (connectTo) {
        curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo.get());
    }
    if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &result.headers);

    const CURLcode code = curl_easy_perform(h);
    long written = 0;
    result.requestSent = curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &written) == CURLE_OK && written > 0;
    if (code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        result.error = mapCurlError(static_cast<int>(code), osErrno);
        result.errorMessage = errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        result.status = 0;
        result.headers.clear();
        result.body.clear();
        return result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    return result;
}

} // namespace Http
