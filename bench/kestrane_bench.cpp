// Times the router client against the test router on loopback:
//   1. one CallAPI next to a bare libcurl POST loop making the same calls
//      (a fresh handle per call on both sides, as the client does);
//   2. fetching and parsing a device list of 2,000 records.
// Usage: kestrane-bench [calls]   (default 2000)

#include "ModuleLivebox.h"
#include "Settings.h"
#include "TestRouter.h"

#include <QTemporaryDir>

#include <curl/curl.h>

#ifndef KESTRANE_BENCH_BUILD_TYPE
#define KESTRANE_BENCH_BUILD_TYPE "unknown"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ML = ModuleLivebox;
using kestrane::test::TestRouter;
using Clock = std::chrono::steady_clock;
using Json = TestRouter::Json;

namespace {

const std::vector<std::pair<std::string, std::string>> kCalls = {
    {"NMC.Wifi", "get"}, {"DeviceInfo", "get"}, {"NMC.Guest", "get"}, {"Screen", "getShowWifiPassword"}};

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The bare loop's own session and exchange: no parsing, no state, no checks.
struct BareClient {
    std::string url;
    std::string context;
    std::string cookie;

    std::string post(const std::vector<std::string>& headers, const std::string& body,
                     std::vector<std::string>* setCookies = nullptr) const
    {
        CURL* curl = curl_easy_init();
        curl_slist* list = nullptr;
        for (const auto& header : headers) {
            list = curl_slist_append(list, header.c_str());
        }
        list = curl_slist_append(list, "Expect:");
        std::string reply;
        std::string head;
        curl_easy_setopt(curl, CURLOPT_URL, (url + "ws").c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
        curl_easy_perform(curl);
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
        if (setCookies) {
            size_t at = 0;
            while ((at = head.find("Set-Cookie: ", at)) != std::string::npos) {
                const size_t end = head.find("\r\n", at);
                setCookies->push_back(head.substr(at + 12, end - at - 12));
                at = end;
            }
        }
        return reply;
    }

    bool login(const std::string& password)
    {
        const std::string body = R"({"service":"sah.Device.Information","method":"createContext","parameters":)"
                                 R"({"applicationName":"webui","username":"admin","password":")" +
                                 password + R"("}})";
        std::vector<std::string> cookies;
        const Json reply = Json::parse(post({"Authorization: X-Sah-Login", "Content-Type: application/x-sah-ws-4-call+json"},
                                            body, &cookies),
                                       nullptr, false);
        if (!reply.is_object() || !reply.contains("data")) {
            return false;
        }
        context = reply["data"]["contextID"].get<std::string>();
        for (const auto& value : cookies) {
            if (value.find("sessid=") != std::string::npos) {
                cookie = value.substr(0, value.find(';'));
            }
        }
        return true;
    }

    std::string call(const std::string& service, const std::string& method, const std::string& parameters = "{}") const
    {
        return post({"Authorization: X-Sah " + context, "X-Context: " + context,
                     "Cookie: " + cookie + "; sah/contextId=" + context,
                     "Content-Type: application/x-sah-ws-1-call+json"},
                    R"({"service":")" + service + R"(","method":")" + method + R"(","parameters":)" + parameters + "}");
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(40, std::atoi(argv[1])) : 2000;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // Nothing of the user's settings or network is touched.
    QTemporaryDir settings;
    Settings::Testing::SetDirectory(settings.path());
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{}; });

    TestRouter router;
    if (!router.start()) {
        std::fprintf(stderr, "the test router did not start\n");
        return 1;
    }
    ML::SetURLInMemory(router.baseUrl());
    ML::SetPasswordInMemory(router.password());
    BareClient bare{router.baseUrl(), {}, {}};
    if (!ML::Connect() || !bare.login(router.password())) {
        std::fprintf(stderr, "login failed: %s\n", ML::LastError().c_str());
        return 1;
    }

    // Warm both paths, then alternate rounds so that drift hits both alike.
    for (int i = 0; i < 50; ++i) {
        const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
        static_cast<void>(ML::CallAPI(service, method));
        static_cast<void>(bare.call(service, method));
    }
    constexpr int kRounds = 10;
    const int perRound = calls / kRounds;
    std::vector<double> client;
    std::vector<double> baseline;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
            failures += ML::CallAPI(service, method) ? 0 : 1;
        }
        client.push_back(microseconds(Clock::now() - start) / perRound);
        start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
            failures += bare.call(service, method).empty() ? 1 : 0;
        }
        baseline.push_back(microseconds(Clock::now() - start) / perRound);
    }
    const double perCall = median(client);
    const double perBare = median(baseline);
    const double ratio = perCall / perBare;

    // A router that knows 2,000 devices.
    constexpr size_t kDevices = 2000;
    const Json known = router.state()["devices"];
    if (!known.is_array() || known.empty()) {
        std::fprintf(stderr, "no device list: %s\n", ML::LastError().c_str());
        return 1;
    }
    router.editState([&](Json& state) {
        Json devices = Json::array();
        for (size_t i = 0; i < kDevices; ++i) {
            Json record = known[i % known.size()];
            char key[18];
            std::snprintf(key, sizeof key, "02:00:00:%02X:%02X:%02X", static_cast<unsigned>(i >> 16) & 0xFF,
                          static_cast<unsigned>(i >> 8) & 0xFF, static_cast<unsigned>(i) & 0xFF);
            record["Key"] = key;
            record["Name"] = record["Name"].get<std::string>() + " " + std::to_string(i);
            devices.push_back(std::move(record));
        }
        state["devices"] = std::move(devices);
    });
    std::vector<double> fetch;
    std::vector<double> bareFetch;
    std::vector<double> parse;
    size_t listed = 0;
    size_t bytes = 0;
    for (int i = 0; i < 21; ++i) {
        auto start = Clock::now();
        const ML::Reply list = ML::GetDevices();
        fetch.push_back(microseconds(Clock::now() - start) / 1000.0);
        listed = list ? list->as_array().size() : 0;
        start = Clock::now();
        const std::string body = bare.call("Devices", "get", R"({"expression":"physical and !self and !voice"})");
        bareFetch.push_back(microseconds(Clock::now() - start) / 1000.0);
        bytes = body.size();
        start = Clock::now();
        static_cast<void>(ML::ParseReply(body));
        parse.push_back(microseconds(Clock::now() - start) / 1000.0);
    }
    const double fetchMs = median(fetch);

    // The same reply served as fixed bytes: the client's own share, without the
    // test router filtering and serialising 2,000 records at every request.
    const std::string listBody = bare.call("Devices", "get", R"({"expression":"physical and !self and !voice"})");
    router.setRawReply("Devices", "get", 200, listBody);
    std::vector<double> fixedFetch;
    size_t fixedListed = 0;
    for (int i = 0; i < 21; ++i) {
        const auto start = Clock::now();
        const ML::Reply list = ML::GetDevices();
        fixedFetch.push_back(microseconds(Clock::now() - start) / 1000.0);
        fixedListed = list ? list->as_array().size() : 0;
    }
    const double fixedMs = median(fixedFetch);

    std::printf("build type: %s (timings are meaningful in an optimised build)\n", KESTRANE_BENCH_BUILD_TYPE);
    std::printf("CallAPI: %.1f µs per call (median of %d rounds of %d calls, %d failures)\n", perCall, kRounds,
                perRound, failures);
    std::printf("bare libcurl POST: %.1f µs per call\n", perBare);
    std::printf("ratio: %.2f× (goal: at most 1.30×) %s\n", ratio, ratio <= 1.3 ? "met" : "MISSED");
    std::printf("device list of %zu records (%zu bytes): %.1f ms to fetch and parse (median of %zu) "
                "(goal: under 50 ms) %s\n",
                listed, bytes, fetchMs, fetch.size(), (fetchMs < 50.0 && listed == kDevices) ? "met" : "MISSED");
    std::printf("same reply as fixed bytes: %zu records in %.1f ms to fetch and parse %s\n", fixedListed, fixedMs,
                (fixedMs < 50.0 && fixedListed == kDevices) ? "met" : "MISSED");
    std::printf("  with the computed list: bare fetch by libcurl %.1f ms (the test router's own work included), "
                "parsing the reply %.1f ms\n",
                median(bareFetch), median(parse));
    router.stop();
    return 0;
}
