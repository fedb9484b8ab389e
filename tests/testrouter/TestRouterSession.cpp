/*
 * Handles the login call and checks every later call against the sessions it opened. login answers
 * a lock-out with 401 and a wait time, a refused login with permission denied, and otherwise
 * stores a context ID mapped to its session cookie and sends that cookie after a language cookie.
 * sessionValid accepts a call only when X-Context names a stored context, Authorization is "X-Sah
 * " followed by it, and one piece of the Cookie header is the stored cookie.
 */
#include "TestRouterInternal.h"

namespace kestrane::test {

TestRouter::Impl::Reply TestRouter::Impl::login(const Request& request, bool bodyIsJson)
{
    Reply reply;
    reply.contentType = kWs4;
    if (locked) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - lockedSince).count();
        // Seconds left, truncated and never below 1: with kLockSeconds of 60 and 59.7 s elapsed,
        // count() gives 59 and wait is 1; past the end it still says 1.
        const long wait = std::max<long>(1, kLockSeconds - static_cast<long>(elapsed));
        reply.httpStatus = 401;
        reply.refused = true;
        reply.body =
            Json{{"errors", Json::array({{{"description", "Too many failed login attempts"}, {"waittime", wait}}})}}
                .dump();
        return reply;
    }
    const Json& params = request.parameters;
    // The member test refuses a body with no password even when the stored password is empty.
    if (!bodyIsJson || stringParam(params, "username") != kUser || stringParam(params, "password") != password
        || !member(params, "password")) {
        reply.body = failure(13, "Permission denied", kLoginService).dump();
        reply.refused = true;
        return reply;
    }
    // A fixed context or session ID replaces the random one when set.
    const std::string context = fixedContextId.empty() ? randomBase64(24) : fixedContextId;
    const std::string sessid = cookiePrefix + "/sessid=" + (fixedSessid.empty() ? randomBase64(18) : fixedSessid);
    // A second login keeps the earlier contexts, so each login is its own session.
    sessions[context] = sessid;
    reply.cookies.push_back(cookiePrefix + "/accept-language=fr-FR,fr; path=/; SameSite=Strict");
    reply.cookies.push_back(sessid + "; path=/; SameSite=Strict; HttpOnly");
    reply.body =
        Json{{"status", 0}, {"data", {{"contextID", context}, {"username", kUser}, {"groups", "http,admin"}}}}.dump();
    return reply;
}

bool TestRouter::Impl::sessionValid(const Request& request) const
{
    const std::string context = request.header("X-Context");
    const auto it = sessions.find(context);
    if (context.empty() || it == sessions.end() || request.header("Authorization") != "X-Sah " + context) {
        return false;
    }
    std::string cookies = request.header("Cookie");
    std::size_t start = 0;
    // start may equal the size so the piece after the last ';' is checked too; an empty header
    // gives one empty piece.
    while (start <= cookies.size()) {
        const auto end = std::min(cookies.find(';', start), cookies.size());
        if (trim(cookies.substr(start, end - start)) == it->second) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace kestrane::test
