#include "HttpClient.h"

#include "NetworkAvailability.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

namespace Http {

namespace {

void initialiseCurlOnce()
{
    // curl_global_init is not thread-safe on every build; do it once, before any handle.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    static_cast<void>(initialised);
}

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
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

// Where the body goes while it arrives, and the limit it must keep to.
struct BodySink {
    std::string* body;
    std::size_t limit;
    CURL* handle;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<BodySink*>(userData);
    const size_t length = size * count;
    if (length > sink->limit - std::min(sink->limit, sink->body->size())) {
        // Returning less than was given ends the transfer at once.
        sink->tooLarge = true;
        return 0;
    }
    if (sink->body->empty()) {
        // One allocation for the announced length, when it is within the limit.
        curl_off_t announced = -1;
        if (curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0
            && static_cast<curl_off_t>(sink->limit) >= announced) {
            sink->body->reserve(static_cast<size_t>(announced));
        }
    }
    sink->body->append(data, length);
    return length;
}

// The status and header fields of the response being read, taken line by line as
// libcurl hands them over: each line is looked at once, and a header past the
// limits ends the transfer at once. Only the last response counts: a 1xx, a
// redirect followed or a proxy's answer to CONNECT comes before it.
struct HeaderSink {
    std::vector<std::pair<std::string, std::string>>* fields;
    long status = 0;
    std::size_t lines = 0; // since the status line, trailers included
    std::size_t bytes = 0; // the same, with the status line and line ends
    bool inFields = false; // between a status line and the empty line after its fields
    bool tooLarge = false;
};

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "HTTP/1.1 200 OK" (or libcurl's "HTTP/2 200"): the three digits after the first space.
long statusOf(std::string_view line)
{
    const auto space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) {
        return 0;
    }
    long status = 0;
    for (const char digit : line.substr(space + 1, 3)) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        status = status * 10 + (digit - '0');
    }
    return status;
}

size_t readHeaderLine(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<HeaderSink*>(userData);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (!sink->inFields && line.starts_with("HTTP/")) {
        sink->fields->clear();
        sink->status = statusOf(line);
        sink->lines = 0;
        sink->bytes = length;
        sink->inFields = true;
        return length;
    }
    if (line == "\r\n" || line == "\n") {
        sink->inFields = false; // the fields end; a body, trailers or the next response follow
        return length;
    }
    ++sink->lines;
    sink->bytes += length;
    if (sink->lines > kMaxHeaderLines || sink->bytes > kMaxHeaderBytes) {
        // Returning less than was given ends the transfer at once.
        sink->tooLarge = true;
        return 0;
    }
    if (!sink->inFields) {
        return length; // a trailer: counted, not kept
    }
    const std::string_view content = trimmed(line);
    if (line.starts_with(' ') || line.starts_with('\t')) {
        // An obsolete folded line continues the field before it.
        if (!sink->fields->empty() && !content.empty()) {
            sink->fields->back().second.append(" ").append(content);
        }
        return length;
    }
    const auto colon = content.find(':');
    if (colon != std::string_view::npos) {
        sink->fields->emplace_back(trimmed(content.substr(0, colon)), trimmed(content.substr(colon + 1)));
    }
    return length;
}

bool isHttps(const std::string& url)
{
    return curl_strnequal(url.c_str(), "https://", 8) != 0;
}

Result exchange(CURL* h, const Request& request)
{
    Result result;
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
    BodySink sink{&result.body, request.maxBodyBytes, h};
    HeaderSink headerSink{&result.headers};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // One request per connection: libcurl sends a request again, on a new
    // connection, only when the one it reused closes without a reply, and a router
    // that reads a command and then drops the connection (a reboot does) must not
    // get it twice. A fresh connection also never waits on a delayed acknowledgement
    // for a server that writes a reply's head and body apart with Nagle's algorithm on.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    // A name look-up that times out must not hold the call until the system
    // resolver gives up: libcurl leaves its resolver thread behind instead of joining it.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    if (!request.useEnvironmentProxy) {
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A redirect may keep or raise the protection of the first address, never drop it.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(request.url) ? "https" : "http,https");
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
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, readHeaderLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &headerSink);

    const CURLcode code = curl_easy_perform(h);
    // The buffer lives on this stack; a kept handle must not write into it later.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    long requestSize = 0;
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestSize);
    result.requestSent = requestSize > 0;
    if (code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        const bool tooLarge = sink.tooLarge || headerSink.tooLarge;
        result.error = tooLarge ? kReplyTooLarge : mapCurlError(static_cast<int>(code), osErrno);
        // A host that cannot be found or reached on a machine without any network
        // says nothing about the host.
        if ((result.error == kCannotFindHost || result.error == kCannotConnectToHost)
            && !Platform::HasUsableNetwork()) {
            result.error = kNotConnectedToInternet;
        }
        result.errorMessage = sink.tooLarge ? "reply larger than " + std::to_string(request.maxBodyBytes) + " bytes"
                              : headerSink.tooLarge ? "reply header longer than " + std::to_string(kMaxHeaderLines)
                                                          + " lines or " + std::to_string(kMaxHeaderBytes) + " bytes"
                              : errorBuffer[0] != '\0' ? std::string(errorBuffer)
                                                       : std::string(curl_easy_strerror(code));
        // The status of the reply that went past a limit was read before its header or body.
        result.status = tooLarge ? headerSink.status : 0;
        result.headers.clear();
        result.body.clear();
        result.body.shrink_to_fit();
        return result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    return result;
}

Result initFailure()
{
    Result result;
    result.error = -(kOtherCurlErrorBase + static_cast<long>(CURLE_FAILED_INIT));
    result.errorMessage = "curl_easy_init failed";
    return result;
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
    case CURLE_TOO_MANY_REDIRECTS:
        // A redirect loop, or a chain longer than kMaxRedirects.
        return kTooManyRedirects;
    case CURLE_COULDNT_CONNECT:
        // No route at all means no network; a refusal or an unreachable host is
        // a failure to connect to this host.
        return osErrno == ENETUNREACH ? kNotConnectedToInternet : kCannotConnectToHost;
    case CURLE_GOT_NOTHING:  // connection closed before any reply
    case CURLE_RECV_ERROR:   // reset while reading the reply
    case CURLE_SEND_ERROR:   // reset while sending the request
    case CURLE_PARTIAL_FILE: // reply shorter than announced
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
        if (curl_strequal(key.c_str(), name.c_str()) != 0) {
            values.push_back(value);
        }
    }
    return values;
}

Result perform(const Request& request)
{
    return Session().perform(request);
}

void Session::Cleanup::operator()(void* handle) const noexcept
{
    curl_easy_cleanup(handle);
}

Result Session::perform(const Request& request)
{
    if (!m_handle) {
        initialiseCurlOnce();
        m_handle.reset(curl_easy_init());
        if (!m_handle) {
            return initFailure();
        }
    } else {
        // Options of the previous request go; its name look-ups stay for this one.
        curl_easy_reset(m_handle.get());
    }
    return exchange(m_handle.get(), request);
}

} // namespace Http
