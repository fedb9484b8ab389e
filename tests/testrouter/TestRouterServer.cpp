#include "TestRouterInternal.h"

namespace kestrane::test {

namespace {

// ---- Sockets: httplib gives a handler no access to its connection ----

std::optional<sockaddr_in> socketAddress(int fd, bool peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0
        || address.ss_family != AF_INET) {
        return std::nullopt;
    }
    sockaddr_in in{};
    std::memcpy(&in, &address, sizeof in);
    return in;
}

// Descriptors of the accepted connections on our port (peerPort 0: every one).
std::vector<int> connectionSockets(int localPort, int peerPort)
{
    std::vector<int> found;
    std::error_code error;
    // With the error_code overload, a /dev/fd that cannot be listed gives an empty loop and no
    // descriptors rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/fd", error)) {
        int fd = -1;
        const std::string name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) {
            continue;
        }
        const auto local = socketAddress(fd, false);
        // Descriptors that are not IPv4 sockets fail here. Both the listening socket and every
        // accepted connection share the local port.
        if (!local || ntohs(local->sin_port) != localPort) {
            continue;
        }
        const auto remote = socketAddress(fd, true); // the listening socket has no peer
        // The client's port picks out the one connection of the request in hand.
        if (remote && (peerPort == 0 || ntohs(remote->sin_port) == peerPort)) {
            found.push_back(fd);
        }
    }
    return found;
}

// Writes what it can of the text to a connection the client may already have
// left, without the SIGPIPE that would end the test process.
void sendQuietly(int fd, const std::string& text)
{
#ifdef MSG_NOSIGNAL
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
#else
    // Without MSG_NOSIGNAL, the socket option suppresses the signal instead; the result of send is
    // ignored, so a short write is accepted.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
    ::send(fd, text.data(), text.size(), 0);
#endif
}

// Gives empty text for any fault but NotFound, ErrorReply and Http500Json; wrapped puts the
// content under "result", as ws-1 replies are shaped.
std::string faultBody(TestRouter::Fault fault, const std::string& service, bool wrapped)
{
    Json content;
    switch (fault) {
    case TestRouter::Fault::NotFound:
        content = notFound(service);
        break;
    case TestRouter::Fault::ErrorReply:
    case TestRouter::Fault::Http500Json:
        content = failure(1, "Error", service);
        break;
    default:
        return {};
    }
    return (wrapped ? Json{{"result", content}} : content).dump();
}

} // namespace

// ---- Request ----

std::string TestRouter::Request::header(const std::string& name) const
{
    // Names are compared case-insensitively and the first match wins; an absent header gives an
    // empty string, the same as an empty value.
    for (const auto& [key, value] : headers) {
        if (AsciiCase::Equals(key, name)) {
            return value;
        }
    }
    return {};
}

TestRouter::Impl::Reply TestRouter::Impl::handle(const httplib::Request& httpRequest)
{
    Request request;
    request.httpMethod = httpRequest.method;
    request.path = httpRequest.path;
    for (const auto& [name, value] : httpRequest.headers) {
        request.headers.emplace_back(name, value);
    }
    request.body = httpRequest.body;
    request.peerPort = httpRequest.remote_port;
    // Parsing without exceptions turns a bad body into a discarded value; valid JSON that is not
    // an object, such as an array, is also treated as no JSON.
    Json body = Json::parse(request.body, nullptr, false);
    const bool bodyIsJson = !body.is_discarded() && body.is_object();
    if (bodyIsJson) {
        request.service = stringParam(body, "service");
        request.method = stringParam(body, "method");
        if (const Json* params = member(body, "parameters")) {
            request.parameters = *params;
        }
    }
    // Decided from the body alone; the Authorization header is checked later, in respond.
    request.isLogin = request.service == kLoginService && request.method == kLoginMethod;

    // Recording, respond and the fault look-up share one lock, so the reply matches the state and
    // faults of that moment; logging and waiting happen in the caller after release.
    std::lock_guard lock(mutex);
    requests.push_back(request);
    Reply reply = respond(request, bodyIsJson);
    // back() is still this request because the lock is held; only the reply knows whether the
    // login was refused.
    requests.back().loginRefused = reply.refused;
    const auto bad = misbehaviour(request.service, request.method, request.isLogin);
    // Slow adds a delay only when answering as a router and when the reply is not already a stall;
    // for example, stallAfterLogin with a Slow fault on "*" stalls without the delay.
    if (bad && bad->fault == Fault::Slow && notARouter.httpStatus == 0 && reply.transport != Fault::Stall) {
        reply.delay = std::chrono::milliseconds(slowMilliseconds);
    }
    if (requestLog) {
        // A service call logs "service/method"; a login logs refused, locked out (if the lock is
        // on now) or accepted.
        reply.logLine = !request.isLogin ? request.service + "/" + request.method
                        : reply.refused  ? (locked ? "login locked out" : "login refused")
                                         : "login accepted";
        if (reply.delay.count() > 0) {
            reply.logLine += " (slow)";
        } else if (reply.transport == Fault::Stall) {
            reply.logLine += " (stalled)";
        }
    }
    return reply;
}

// The answer to a request just recorded; under the lock.
TestRouter::Impl::Reply TestRouter::Impl::respond(const Request& request, bool bodyIsJson)
{
    // A non-zero status answers every request the same way, before faults, login or sessions are
    // looked at.
    if (notARouter.httpStatus != 0) {
        return notARouter;
    }
    if (stallAfterLogin && !request.isLogin) {
        Reply stalled;
        stalled.transport = Fault::Stall;
        return stalled;
    }

    // Logins are never wrapped; other calls get {"result":…} and the ws-1 type unless the
    // request's Content-Type mentions ws-4.
    const bool ws4 = request.header("Content-Type").find("ws-4") != std::string::npos;
    const bool wrapped = !request.isLogin && !ws4;
    Reply reply;
    reply.contentType = wrapped ? kWs1 : kWs4;

    const auto bad = misbehaviour(request.service, request.method, request.isLogin);
    if (bad) {
        // A raw setting wins over its fault kind: its status and shared body go out unchanged.
        if (bad->raw) {
            reply.httpStatus = bad->httpStatus;
            reply.rawBody = bad->body;
            return reply;
        }
        switch (bad->fault) {
        case Fault::Http500Json:
            reply.httpStatus = 500;
            reply.body = faultBody(bad->fault, request.service, wrapped);
            return reply;
        case Fault::EmptyBody:
            // Status 200 with the usual content type and no body.
            return reply;
        case Fault::NonJson:
            reply.contentType = "text/html";
            reply.body = "<html><head><title>Erreur</title></head><body>Service indisponible</body></html>";
            return reply;
        case Fault::Stall:
        case Fault::Drop:
        case Fault::EndlessBody:
        case Fault::HugeBody:
            // The body stays empty; the serve lambda acts on these four.
            reply.transport = bad->fault;
            return reply;
        default:
            break; // the others come after the session check; Truncated and ManyHeaderLines write the usual
                   // reply, and Slow sends it late
        }
    }
    // Faults that change how the usual reply is written.
    const Fault writing =
        bad && (bad->fault == Fault::Truncated || bad->fault == Fault::ManyHeaderLines) ? bad->fault : Fault::None;

    // Only a createContext call carrying the X-Sah-Login authorization reaches login(); without it
    // the call falls through to the session check.
    if (request.isLogin && request.header("Authorization") == "X-Sah-Login") {
        // These faults answer the login unwrapped and before login(), so no session is made.
        if (bad && (bad->fault == Fault::NotFound || bad->fault == Fault::ErrorReply)) {
            reply.body = faultBody(bad->fault, request.service, false);
            return reply;
        }
        Reply accepted = login(request, bodyIsJson);
        // Truncated and ManyHeaderLines also apply to an accepted login, which carries its
        // cookies.
        accepted.transport = writing;
        return accepted;
    }

    std::string content;
    // The session is checked first, so a call without a valid session is denied even when a fault
    // is set or the body is not JSON.
    if (!sessionValid(request)) {
        content = serialize(permissionDenied(request.service));
    } else if (bad && (bad->fault == Fault::NotFound || bad->fault == Fault::ErrorReply)) {
        content = faultBody(bad->fault, request.service, false);
    } else if (!bodyIsJson || request.service.empty()) {
        content = serialize(failure(196610, "Invalid request", ""));
    } else {
        // Only the methods named get… leave the state as it is.
        if (request.method.rfind("get", 0) != 0) {
            // rfind at position 0 is a prefix test: any method not starting with "get" may change
            // the state, so cached device lists are dropped.
            deviceLists.clear();
        }
        content = call(request.service, request.method, request.parameters).text;
    }
    if (wrapped) {
        // 11 is the 10 characters of {"result": plus the closing brace.
        reply.body.reserve(content.size() + 11);
        reply.body.append("{\"result\":").append(content).append("}");
    } else {
        reply.body = std::move(content);
    }
    reply.transport = writing;
    return reply;
}

bool TestRouter::start(int port)
{
    // A router already started stays as it is and reports failure.
    if (d->server) {
        return false;
    }
    {
        std::lock_guard lock(d->mutex);
        // Cleared so that a restarted router's stalls and streams do not end at once.
        d->stopping = false;
    }
    auto server = std::make_unique<httplib::Server>();
    // The system's socket options unless asked: the routers it stands for keep
    // Nagle's algorithm on.
    server->set_tcp_nodelay(d->tcpNoDelay);
    // The handlers reach the shared state through this pointer rather than through d.
    Impl* impl = d.get();
    const auto serve = [impl](const httplib::Request& request, httplib::Response& response) {
        Impl::Reply reply = impl->handle(request);
        if (!reply.logLine.empty()) {
            // The callback is copied under the lock and called outside it, so a log that calls
            // back into the router cannot deadlock on the non-recursive mutex.
            std::function<void(const std::string&)> log;
            {
                std::lock_guard lock(impl->mutex);
                log = impl->requestLog;
            }
            if (log) {
                log(reply.logLine);
            }
        }
        if (reply.delay.count() > 0) {
            std::unique_lock lock(impl->mutex);
            // The wait ends early once stop() sets stopping and notifies.
            impl->wake.wait_for(lock, reply.delay, [impl] { return impl->stopping; });
        }
        switch (reply.transport) {
        case Fault::Stall: {
            std::unique_lock lock(impl->mutex);
            // A stall waits stallSeconds (12 unless set) or until stop, then falls through to
            // Drop: the connection is shut with no reply.
            impl->wake.wait_for(lock, std::chrono::seconds(impl->stallSeconds), [impl] { return impl->stopping; });
            [[fallthrough]];
        }
        case Fault::Drop:
            for (const int fd : connectionSockets(impl->port, request.remote_port)) {
                ::shutdown(fd, SHUT_RDWR);
            }
            return;
        case Fault::EndlessBody:
        case Fault::HugeBody: {
            // The same block again and again, until the length or the client runs out.
            auto block = std::make_shared<const std::string>(std::string(64 * 1024, ' '));
            const auto provide = [impl, block](size_t length, httplib::DataSink& sink) {
                {
                    std::lock_guard lock(impl->mutex);
                    // Returning false once the router stops ends the stream.
                    if (impl->stopping) {
                        return false;
                    }
                }
                // Each call writes at most one block. EndlessBody passes SIZE_MAX, so it always
                // writes a full block; streamed counts every byte written.
                const size_t piece = std::min(length, block->size());
                impl->streamed += piece;
                return sink.write(block->data(), piece);
            };
            if (reply.transport == Fault::EndlessBody) {
                response.set_chunked_content_provider(
                    reply.contentType, [provide](size_t, httplib::DataSink& sink) { return provide(SIZE_MAX, sink); });
            } else {
                // HugeBody announces kHugeBodyBytes up front and streams blocks until that length
                // is reached.
                response.set_content_provider(
                    kHugeBodyBytes, reply.contentType,
                    [provide](size_t, size_t length, httplib::DataSink& sink) { return provide(length, sink); });
            }
            return;
        }
        case Fault::ManyHeaderLines: {
            // The response is written by hand: the status line always says OK whatever the status,
            // and the connection is closed after.
            std::string text =
                "HTTP/1.1 " + std::to_string(reply.httpStatus) + " OK\r\nContent-Type: " + reply.contentType
                + "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
            std::size_t lines = 0;
            {
                std::lock_guard lock(impl->mutex);
                lines = impl->extraHeaderLines;
            }
            text.reserve(text.size() + 4 * lines + 1024 + reply.body.size());
            // Each extra line is 4 bytes, as the reserve assumes; the default 1000 lines add 4000
            // bytes of headers.
            for (std::size_t i = 0; i < lines; ++i) {
                text.append("X:\r\n");
            }
            for (const std::string& cookie : reply.cookies) {
                text.append("Set-Cookie: ").append(cookie).append("\r\n");
            }
            text.append("\r\n").append(reply.body);
            // Written straight to the socket and then shut, so httplib's own response never
            // reaches the client.
            for (const int fd : connectionSockets(impl->port, request.remote_port)) {
                sendQuietly(fd, text);
                ::shutdown(fd, SHUT_RDWR);
            }
            return;
        }
        case Fault::Truncated:
            for (const int fd : connectionSockets(impl->port, request.remote_port)) {
                // Content-Length announces the whole body but only the first half is sent, for
                // example 50 bytes of 100, then the connection closes; the status is always 200.
                const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType
                                         + "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n"
                                         + reply.body.substr(0, reply.body.size() / 2);
                sendQuietly(fd, head);
                ::shutdown(fd, SHUT_RDWR);
            }
            return;
        default:
            break;
        }
        response.status = reply.httpStatus;
        for (const std::string& cookie : reply.cookies) {
            response.headers.emplace("Set-Cookie", cookie);
        }
        // Device lists run to megabytes: hand the text over rather than copy it.
        if (reply.rawBody && !reply.rawBody->empty()) {
            const std::shared_ptr<const std::string> body = std::move(reply.rawBody);
            response.set_content_provider(body->size(), reply.contentType,
                                          [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                              // httplib asks for ranges by offset; the captured
                                              // shared_ptr keeps the text alive for as long as the
                                              // provider exists.
                                              return sink.write(body->data() + offset, length);
                                          });
            return;
        }
        response.body = std::move(reply.body);
        response.set_header("Content-Type", reply.contentType);
    };
    // Only POST /ws goes straight to the router's handling.
    server->Post("/ws", serve);
    // Any other request is the web server's 404, unless this is no router at all.
    const auto other = [impl, serve](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(impl->mutex);
            // Acting as a router, other paths get a 404 that the error handler fills in; as a
            // non-router, serve records and answers them with the set reply.
            if (impl->notARouter.httpStatus == 0) {
                response.status = 404;
                return;
            }
        }
        serve(request, response);
    };
    server->Get(".*", other);
    server->Post(".*", other);
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Only 404 replies get an HTML body; other error statuses are left as they are.
        if (response.status == 404) {
            response.set_content("<html><body>Not Found</body></html>", "text/html");
        }
    });
    // Idle keep-alive connections would hold stop() for this long.
    server->set_keep_alive_timeout(1);
    // Routers keep one connection for as many calls as come (httplib's default is 5).
    server->set_keep_alive_max_count(100000);

    int bound = -1;
    if (port == 0) {
        // Port 0 lets the system choose; a negative result means the bind failed.
        bound = server->bind_to_any_port("127.0.0.1");
    } else if (server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) {
        return false;
    }
    d->port = bound;
    d->server = std::move(server);
    d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // httplib's stop() does nothing until the server runs: wait for it, so that
    // a stop() right after start() cannot leave the listening thread behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls for up to five seconds and reports whether the server came up.
    while (!d->server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return d->server->is_running();
}

void TestRouter::stop()
{
    // Stopping a router that is not running returns at once.
    if (!d->server) {
        return;
    }
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    // stopping was set under the lock first, so every waiter woken here sees it.
    d->wake.notify_all(); // stalled exchanges end now
    d->server->stop();
    // Workers wait up to the keep-alive time-out on idle connections before the
    // pool can be joined; shutting those connections down ends the wait at once.
    // (A descriptor closed and reused by another thread between the look-up and
    // the shutdown would be hit instead: the window is a few instructions wide.)
    for (const int fd : connectionSockets(d->port, 0)) {
        ::shutdown(fd, SHUT_RDWR);
    }
    if (d->thread.joinable()) {
        d->thread.join();
    }
    d->server.reset();
    // Reset after the server is gone, so port() gives 0 and baseUrl() names port 0 until the next
    // start.
    d->port = 0;
}

int TestRouter::port() const
{
    return d->port;
}

std::string TestRouter::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->port) + "/";
}

std::vector<TestRouter::Request> TestRouter::requests() const
{
    std::lock_guard lock(d->mutex);
    // Hands out a copy, so callers read it without holding the lock.
    return d->requests;
}

std::vector<std::string> TestRouter::serviceCalls() const
{
    std::lock_guard lock(d->mutex);
    std::vector<std::string> calls;
    for (const Request& request : d->requests) {
        // Logins and requests without a service, such as non-JSON bodies, are left out; each entry
        // reads "service/method".
        if (!request.isLogin && !request.service.empty()) {
            calls.push_back(request.service + "/" + request.method);
        }
    }
    return calls;
}

int TestRouter::refusedLoginCount() const
{
    std::lock_guard lock(d->mutex);
    // Counts both refused and locked-out logins, as both set loginRefused.
    return static_cast<int>(std::count_if(d->requests.begin(), d->requests.end(),
                                          [](const Request& request) { return request.loginRefused; }));
}

void TestRouter::setRequestLog(std::function<void(const std::string&)> log)
{
    std::lock_guard lock(d->mutex);
    d->requestLog = std::move(log);
}

int TestRouter::loginCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(
        std::count_if(d->requests.begin(), d->requests.end(), [](const Request& request) { return request.isLogin; }));
}

void TestRouter::clearRequests()
{
    std::lock_guard lock(d->mutex);
    // Only the record of requests is cleared; sessions and state stay as they are.
    d->requests.clear();
}

} // namespace kestrane::test
