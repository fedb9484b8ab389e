#pragma once

// A Livebox stand-in: a real HTTP server on 127.0.0.1 that speaks the router's
// web service (login, session headers and cookie, every service we call), keeps
// the state of one router that commands change, records every request, and
// misbehaves on demand. Used by the integration and GUI tests, the benchmark and
// the demo. Handlers run on the server's threads: every member is thread-safe.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrane::test {

class TestRouter {
public:
    using Json = nlohmann::ordered_json;

    struct Request {
        std::string httpMethod;   // "POST"
        std::string path;         // "/ws"
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool isLogin = false;     // sah.Device.Information / createContext
        std::string service;      // empty when the body was not a service call
        std::string method;
        Json parameters;          // the body's "parameters" member (null when absent)

        // Value of a header (name compared ignoring case), empty when absent.
        std::string header(const std::string& name) const;
    };

    // How a call may misbehave (see setFault).
    enum class Fault {
        None,
        NotFound,      // {"result":{"status":null,"errors":[{"error":196618,"description":"Object or parameter not found",...}]}}
        ErrorReply,    // {"result":{"status":null,"errors":[{"error":1,"description":"Error",...}]}}
        Http500Json,   // HTTP 500 whose body is an error reply as ErrorReply
        EmptyBody,     // HTTP 200, empty body
        NonJson,       // HTTP 200, "<html>…" body
        Stall,         // no answer before stallSeconds (default 12 s), then closes
        Drop,          // closes the connection without answering
    };

    explicit TestRouter(std::string password = "demo-password");
    ~TestRouter();
    TestRouter(const TestRouter&) = delete;
    TestRouter& operator=(const TestRouter&) = delete;

    // Binds 127.0.0.1 on a free port (or the given one) and serves from a background thread.
    bool start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const;   // "http://127.0.0.1:<port>/"

    // ---- Record ----
    std::vector<Request> requests() const;
    // Service calls only (logins excluded), as "service/method", in arrival order.
    std::vector<std::string> serviceCalls() const;
    int loginCount() const;
    void clearRequests();

    // ---- State ----
    // The router's state as one JSON document, members as documented in
    // TestRouter.cpp (defaultState()). Commands change it.
    Json state() const;
    void setState(Json state);
    void editState(const std::function<void(Json&)>& edit);
    static Json defaultState();

    // ---- Login and sessions ----
    void setPassword(std::string password);
    std::string password() const;
    // Refuses every login with the lock-out reply (HTTP 401, "waittime").
    void setLoginLocked(bool locked);
    // Forgets every session, as a reboot does: later calls get error 13.
    void dropSessions();

    // ---- Faults ----
    // service "sah.Device.Information" with method "createContext" targets the login.
    // An empty method applies the fault to every method of the service.
    void setFault(const std::string& service, const std::string& method, Fault fault);
    // Shortcut: the router lacks this service (NotFound for every method).
    void removeService(const std::string& service);
    // A fixed reply for one call: HTTP status and raw body.
    void setRawReply(const std::string& service, const std::string& method, int httpStatus, std::string body);
    void setStallSeconds(int seconds);
    void clearFaults();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kestrane::test
