#pragma once

// One synchronous HTTP exchange through libcurl. Never throws: failures come
// back as an error code in the router client's numbering (see below).

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Http {

// Transport failures, numbered as the desktop platforms number URL-loading errors.
inline constexpr long kTimedOut = -1001;
inline constexpr long kCannotFindHost = -1003;
inline constexpr long kCannotConnectToHost = -1004;
inline constexpr long kConnectionLost = -1005;
inline constexpr long kNotConnectedToInternet = -1009;
// More redirects than kMaxRedirects (a request that follows them).
inline constexpr long kTooManyRedirects = -1007;
// The reply ran past a limit: its body past the request's maxBodyBytes, or its
// header past kMaxHeaderLines or kMaxHeaderBytes; Result::status is then that reply's.
inline constexpr long kReplyTooLarge = -1103;
// Every other libcurl failure is reported as -(20000 + CURLcode), so that the
// code still tells which libcurl error it was.
inline constexpr long kOtherCurlErrorBase = 20000;

// A response's header may hold this many lines (fields, and trailers after the
// body), and this many bytes with its status line: a few dozen lines and a few
// kilobytes in practice.
inline constexpr std::size_t kMaxHeaderLines = 100;
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
// Redirects followed at most in one exchange, when it follows them.
inline constexpr long kMaxRedirects = 5;
// A reply's body may hold this many bytes unless the request says otherwise. A
// router's list of 10 000 devices stays far below this.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{32} << 20;

struct Request {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;   // "Name: value", sent in this order
    std::string body;                   // POST only
    long timeoutMs = 10000;             // whole exchange, connection included
    std::vector<std::string> connectTo; // CURLOPT_CONNECT_TO entries (tests)
    bool followRedirects = false;       // the router never redirects; a download may
    // A longer body stops the transfer as it arrives and gives kReplyTooLarge.
    std::size_t maxBodyBytes = kMaxBodyBytes;
    // The environment's proxy settings (http_proxy, ALL_PROXY…) apply only when
    // set: the router's password must never travel through a proxy.
    bool useEnvironmentProxy = false;
};

struct Result {
    long error = 0;           // 0: a reply came; else a code above
    std::string errorMessage; // libcurl's text of the failure
    long status = 0;          // HTTP status: 0 when no reply; with kReplyTooLarge, that reply's status
    std::vector<std::pair<std::string, std::string>> headers; // the final response's fields, in order
    std::string body;
    // Whether any byte of the request was written to the connection. A failure with
    // nothing written (refused, name not found, time-out while connecting) never
    // reached the peer; after a write, the peer may have acted on it.
    bool requestSent = false;

    bool ok() const { return error == 0; }
    // Values of every response header with this name (compared ignoring case).
    std::vector<std::string> headerValues(const std::string& name) const;
};

// Every exchange is one request on a connection of its own, closed once the reply
// has come: nothing is ever sent twice.
Result perform(const Request& request);

// Exchanges that share one libcurl handle, set up once, with the names it has
// looked up; each still goes on a new connection. Not for use from two threads at once.
class Session {
public:
    Result perform(const Request& request);
    // Drops the handle and what it has looked up.
    void close() { m_handle.reset(); }

private:
    struct Cleanup {
        void operator()(void* handle) const noexcept; // curl_easy_cleanup
    };
    std::unique_ptr<void, Cleanup> m_handle; // CURL*
};

// The code above for a libcurl failure (a CURLcode) and the system error behind it.
long mapCurlError(int curlCode, long osErrno);

} // namespace Http
