/*
 * Carries out TestRouter's public calls on the Impl held in d. Most of them take d->mutex, because
 * the server's handler threads read the same fields. Replacing or editing the state empties
 * d->deviceLists. Faults and fixed replies both go through setMisbehaviour, as a Misbehaviour
 * record. The constructor picks a random eight-hex-digit cookie prefix, and the destructor stops
 * the server.
 */
#include "TestRouterInternal.h"

namespace kestrane::test {

// ---- Public interface ----

TestRouter::TestRouter(std::string password)
    : d(std::make_unique<Impl>())
{
    d->password = std::move(password);
    // Nine bytes hold eight hex digits and the terminating null. Masking to 32 bits keeps %08x at
    // exactly eight digits.
    char prefix[9];
    std::snprintf(prefix, sizeof prefix, "%08x", static_cast<unsigned>(d->random() & 0xFFFFFFFFu));
    d->cookiePrefix = prefix;
}

TestRouter::~TestRouter()
{
    stop();
}

TestRouter::Json TestRouter::state() const
{
    std::lock_guard lock(d->mutex);
    return d->state;
}

void TestRouter::setState(Json state)
{
    std::lock_guard lock(d->mutex);
    d->state = std::move(state);
    // Device lists built from the previous state are dropped, so they are not served again.
    d->deviceLists.clear();
}

void TestRouter::editState(const std::function<void(Json&)>& edit)
{
    std::lock_guard lock(d->mutex);
    // The edit runs while the lock is held, so it must not call back into the router.
    d->deviceLists.clear();
    edit(d->state);
}

void TestRouter::setTcpNoDelay(bool on)
{
    // Taken without the lock. It applies from the next start().
    d->tcpNoDelay = on;
}

void TestRouter::setPassword(std::string password)
{
    std::lock_guard lock(d->mutex);
    d->password = std::move(password);
}

std::string TestRouter::password() const
{
    std::lock_guard lock(d->mutex);
    return d->password;
}

void TestRouter::setLoginLocked(bool locked)
{
    std::lock_guard lock(d->mutex);
    d->locked = locked;
    d->lockedSince = std::chrono::steady_clock::now();
}

void TestRouter::dropSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
}

int TestRouter::sessionCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->sessions.size());
}

void TestRouter::setFault(const std::string& service, const std::string& method, Fault fault)
{
    std::lock_guard lock(d->mutex);
    // The record holds the fault, false for "not a fixed reply", status 200 and no body.
    d->setMisbehaviour(service, method, Impl::Misbehaviour{fault, false, 200, {}});
}

void TestRouter::removeService(const std::string& service)
{
    // An empty method applies NotFound to every method of the service and replaces what its
    // methods had.
    setFault(service, "", Fault::NotFound);
}

void TestRouter::setRawReply(const std::string& service, const std::string& method, int httpStatus, std::string body)
{
    std::lock_guard lock(d->mutex);
    d->setMisbehaviour(
        service, method,
        Impl::Misbehaviour{Fault::None, true, httpStatus, std::make_shared<const std::string>(std::move(body))});
}

void TestRouter::setDeepDeviceRecord(std::size_t depth)
{
    // Written as text: the nesting is far deeper than a JSON library should build.
    const std::string marker = "\"(deep)\"";
    // state() takes the lock and returns a copy. No lock is held here when setRawReply takes it
    // again.
    Json devices = state()["devices"];
    const std::string list = filterDevices(devices, "physical and !self and !voice").value_or("[]");
    Json records = Json::parse(list);
    if (!records.empty()) {
        records[0]["Deep"] = "(deep)";
    }
    std::string text = records.dump();
    // The placeholder becomes depth '[' followed by depth ']': depth 3 gives [[[]]]. With no
    // matching device the list stays empty, and the reply is "[]" unchanged.
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), std::string(depth, '[') + std::string(depth, ']'));
    }
    setRawReply("Devices", "get", 200, "{\"result\":{\"status\":" + text + "}}");
}

void TestRouter::setStallSeconds(int seconds)
{
    std::lock_guard lock(d->mutex);
    d->stallSeconds = seconds;
}

void TestRouter::setSlowMilliseconds(int milliseconds)
{
    std::lock_guard lock(d->mutex);
    d->slowMilliseconds = milliseconds;
}

void TestRouter::setStallAfterLogin(bool stall)
{
    std::lock_guard lock(d->mutex);
    d->stallAfterLogin = stall;
}

void TestRouter::setExtraHeaderLines(std::size_t lines)
{
    std::lock_guard lock(d->mutex);
    d->extraHeaderLines = lines;
}

std::uint64_t TestRouter::streamedBytes() const
{
    return d->streamed;
}

void TestRouter::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->faults.clear();
    // Only faults and the stall after login are cleared; timings, extra header lines and session
    // values stay.
    d->stallAfterLogin = false;
}

void TestRouter::setSessionValues(std::string contextId, std::string sessid)
{
    std::lock_guard lock(d->mutex);
    d->fixedContextId = std::move(contextId);
    d->fixedSessid = std::move(sessid);
}

void TestRouter::setNotARouter(int httpStatus, std::string contentType, std::string body)
{
    std::lock_guard lock(d->mutex);
    d->notARouter = Impl::notARouterReply(httpStatus, std::move(contentType), std::move(body));
}

bool TestRouter::passwordReceived() const
{
    std::lock_guard lock(d->mutex);
    // An empty password never counts as received, since finding an empty string would match every
    // body.
    return !d->password.empty() && std::any_of(d->requests.begin(), d->requests.end(), [&](const Request& request) {
        return request.body.find(d->password) != std::string::npos;
    });
}

} // namespace kestrane::test
