// Times the router client against the test router on loopback:
//   1. one CallAPI next to a bare libcurl POST loop making the same calls
//      (the bare loop keeps one handle and, as CallAPI does, opens a new
//      connection for every call);
//   2. CallAPI against the test router as routers serve (Nagle's algorithm on)
//      next to the same calls against one that sets TCP_NODELAY;
//   3. fetching and parsing a device list of 2,000 records;
//   4. filling the devices list from 10,000 records, and the peak memory it takes.
// The last lines give each figure as "ratio NAME = VALUE": the median of the
// ratios of timings taken side by side in this run (the memory figure: one growth).
// Goals: callapi-vs-bare-libcurl <= 1.10, callapi-nagle-server-vs-nodelay-server
// <= 1.2, devices2000-fetch-parse-vs-bare-fetch <= 3, devices10000-fill-vs-bare-items
// <= 2, devices10000-memory-vs-wire <= 3.
// Usage: kestrane-bench [calls]   (default 10000)

#include "Desktop.h"
#include "DeviceList.h"
#include "ModuleLivebox.h"
#include "Settings.h"
#include "TestRouter.h"
#include "Window1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <curl/curl.h>

#ifndef KESTRANE_BENCH_BUILD_TYPE
#define KESTRANE_BENCH_BUILD_TYPE "unknown"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The median of the ratios of values measured side by side (a[i] next to b[i]):
// drift between the pairs, which hits both sides of one alike, leaves it unmoved.
double pairedRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ratios.push_back(a[i] / b[i]);
    }
    return median(std::move(ratios));
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Peak resident memory of the process, in bytes; reset by resetPeakMemory.
long long peakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atoll(line.c_str() + 6) * 1024;
        }
    }
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The bare loop's own session and exchange: no parsing, no state, no checks.
struct BareClient {
    std::string url;
    std::string context;
    std::string cookie;
    CURL* curl = curl_easy_init();

    std::string post(const std::vector<std::string>& headers, const std::string& body,
                     std::vector<std::string>* setCookies = nullptr) const
    {
        curl_easy_reset(curl);
        curl_slist* list = nullptr;
        for (const auto& header : headers) {
            list = curl_slist_append(list, header.c_str());
        }
        list = curl_slist_append(list, "Expect:");
        std::string reply;
        std::string head;
        curl_easy_setopt(curl, CURLOPT_URL, (url + "ws").c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // A connection per call, as the router client makes them.
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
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
                                 R"({"applicationName":"webui","username":"admin","password":")"
                                 + password + R"("}})";
        std::vector<std::string> cookies;
        const Json reply = Json::parse(
            post({"Authorization: X-Sah-Login", "Content-Type: application/x-sah-ws-4-call+json"}, body, &cookies),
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
    const int calls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    Desktop::Testing::enable(); // a failure is recorded, never shown in a blocking box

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

    // A router that knows `count` devices, copies of its own with unique keys and names;
    // then the list's reply as fixed bytes, so that the test router's work is left out.
    const Json served =
        Json::parse(bare.call("Devices", "get", R"({"expression":"physical and !self and !voice"})"), nullptr, false);
    const Json known = served.is_object() ? served.value("/result/status"_json_pointer, Json()) : Json();
    if (!known.is_array() || known.empty()) {
        std::fprintf(stderr, "the test router knows no device\n");
        return 1;
    }
    const auto knowDevices = [&](size_t count) {
        router.clearFaults();
        router.editState([&](Json& state) {
            Json devices = Json::array();
            for (size_t i = 0; i < count; ++i) {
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
    };
    const auto serveDevices = [&](size_t count) {
        knowDevices(count);
        const std::string body = bare.call("Devices", "get", R"({"expression":"physical and !self and !voice"})");
        router.setRawReply("Devices", "get", 200, body);
        return body.size();
    };

    // 10,000 devices, first: peak memory while fetching, parsing and filling.
    Window1* window = Window1::instance();
    constexpr size_t kManyDevices = 10000;
    const size_t manyBytes = serveDevices(kManyDevices);
    resetPeakMemory();
    const long long peakBefore = peakMemory();
    // Fetched and filled as the window's FillDevices does.
    ML::Reply manyDevices = ML::GetDevices();
    if (!manyDevices || !manyDevices->is_array()) {
        std::fprintf(stderr, "the devices call failed: %s\n", ML::LastError().c_str());
        return 1;
    }
    DeviceList::Fill(window->lstAppareils, std::move(manyDevices));
    const long long memoryGrowth = peakMemory() - peakBefore;
    const int filledRows = window->findChild<QTreeWidget*>(QStringLiteral("lstAppareils"))->topLevelItemCount();

    // Filling the list against plain items with six fixed texts in the same kind of list.
    QTreeWidget plainList;
    plainList.setColumnCount(6);
    std::vector<double> fill;
    std::vector<double> plainFill;
    for (int i = 0; i < 7; ++i) {
        ML::Reply devices = ML::GetDevices();
        auto start = Clock::now();
        DeviceList::Fill(window->lstAppareils, std::move(devices));
        fill.push_back(microseconds(Clock::now() - start) / 1000.0);
        start = Clock::now();
        plainList.clear();
        QList<QTreeWidgetItem*> items;
        const QStringList texts{QStringLiteral("Appareil"),          QStringLiteral("Connecté"),
                                QStringLiteral("Wi-Fi 5 GHz"),       QStringLiteral("192.168.1.20"),
                                QStringLiteral("02:00:00:00:00:01"), QStringLiteral("05/03/2024 à 08:08")};
        for (size_t row = 0; row < kManyDevices; ++row) {
            items.append(new QTreeWidgetItem(texts));
        }
        plainList.addTopLevelItems(items);
        plainFill.push_back(microseconds(Clock::now() - start) / 1000.0);
    }
    Window1::destroyInstance();

    // Warm both paths, then alternate rounds so that drift hits both alike.
    for (int i = 0; i < 50; ++i) {
        const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
        static_cast<void>(ML::CallAPI(service, method));
        static_cast<void>(bare.call(service, method));
    }
    // Many rounds, each path going first in every other one, so that neither
    // the machine's drift nor the order favours one side.
    constexpr int kRounds = 50;
    const int perRound = calls / kRounds;
    std::vector<double> client;
    std::vector<double> baseline;
    int failures = 0;
    const auto timeCallAPI = [&](std::vector<double>& into) {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
            failures += ML::CallAPI(service, method) ? 0 : 1;
        }
        into.push_back(microseconds(Clock::now() - start) / perRound);
    };
    const auto timeBare = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
            failures += bare.call(service, method).empty() ? 1 : 0;
        }
        baseline.push_back(microseconds(Clock::now() - start) / perRound);
    };
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            timeCallAPI(client);
            timeBare();
        } else {
            timeBare();
            timeCallAPI(client);
        }
    }
    const double perCall = median(client);
    const double perBare = median(baseline);
    const double ratio = pairedRatio(client, baseline);

    // The same CallAPI rounds against the test router as routers serve (Nagle's
    // algorithm on, the reply's head and body written apart) and against one that
    // sets TCP_NODELAY, in turns, each round in a session opened outside the timing.
    TestRouter noDelayRouter(router.password());
    noDelayRouter.setTcpNoDelay(true);
    if (!noDelayRouter.start()) {
        std::fprintf(stderr, "the second test router did not start\n");
        return 1;
    }
    const auto useRouter = [](const TestRouter& target) {
        ML::SetURLInMemory(target.baseUrl());
        static_cast<void>(ML::Connect());
    };
    std::vector<double> withNagle;
    std::vector<double> withNoDelay;
    for (int round = 0; round < kRounds; ++round) {
        const auto timeOn = [&](const TestRouter& target, std::vector<double>& into) {
            useRouter(target);
            timeCallAPI(into);
        };
        if (round % 2 == 0) {
            timeOn(router, withNagle);
            timeOn(noDelayRouter, withNoDelay);
        } else {
            timeOn(noDelayRouter, withNoDelay);
            timeOn(router, withNagle);
        }
    }
    useRouter(router);
    noDelayRouter.stop();
    const double nagleRatio = pairedRatio(withNagle, withNoDelay);

    // A router that knows 2,000 devices.
    constexpr size_t kDevices = 2000;
    knowDevices(kDevices);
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
    std::vector<double> bareFixedFetch;
    size_t fixedListed = 0;
    for (int i = 0; i < 41; ++i) {
        const auto timeClient = [&] {
            const auto start = Clock::now();
            const ML::Reply list = ML::GetDevices();
            fixedFetch.push_back(microseconds(Clock::now() - start) / 1000.0);
            fixedListed = list ? list->as_array().size() : 0;
        };
        const auto timeBare = [&] {
            const auto start = Clock::now();
            static_cast<void>(bare.call("Devices", "get", R"({"expression":"physical and !self and !voice"})"));
            bareFixedFetch.push_back(microseconds(Clock::now() - start) / 1000.0);
        };
        if (i % 2 == 0) {
            timeClient();
            timeBare();
        } else {
            timeBare();
            timeClient();
        }
    }
    const double fixedMs = median(fixedFetch);

    std::printf("build type: %s (timings are meaningful in an optimised build)\n", KESTRANE_BENCH_BUILD_TYPE);
    std::printf("CallAPI: %.1f µs per call (median of %d rounds of %d calls, %d failures)\n", perCall, kRounds,
                perRound, failures);
    std::printf("bare libcurl POST: %.1f µs per call\n", perBare);
    std::printf("against the bare loop: %.2f× (goal: at most 1.10×) %s\n", ratio, ratio <= 1.1 ? "met" : "MISSED");
    std::printf("CallAPI against a server with Nagle's algorithm on: %.1f µs per call, with TCP_NODELAY: %.1f µs; "
                "%.2f× (goal: at most 1.2×) %s\n",
                median(withNagle), median(withNoDelay), nagleRatio, nagleRatio <= 1.2 ? "met" : "MISSED");
    std::printf("device list of %zu records (%zu bytes): %.1f ms to fetch and parse (median of %zu) "
                "(goal: under 50 ms) %s\n",
                listed, bytes, fetchMs, fetch.size(), (fetchMs < 50.0 && listed == kDevices) ? "met" : "MISSED");
    std::printf("same reply as fixed bytes: %zu records in %.1f ms to fetch and parse %s\n", fixedListed, fixedMs,
                (fixedMs < 50.0 && fixedListed == kDevices) ? "met" : "MISSED");
    std::printf("  with the computed list: bare fetch by libcurl %.1f ms (the test router's own work included), "
                "parsing the reply %.1f ms\n",
                median(bareFetch), median(parse));
    std::printf("devices list of %d rows from %zu bytes: filled in %.1f ms, plain items in %.1f ms; "
                "peak memory grew by %lld bytes\n",
                filledRows, manyBytes, median(fill), median(plainFill), memoryGrowth);
    std::printf("ratio callapi-vs-bare-libcurl = %.3f\n", ratio);
    std::printf("ratio callapi-nagle-server-vs-nodelay-server = %.3f\n", nagleRatio);
    std::printf("ratio devices2000-fetch-parse-vs-bare-fetch = %.3f\n", pairedRatio(fixedFetch, bareFixedFetch));
    std::printf("ratio devices10000-fill-vs-bare-items = %.3f\n", pairedRatio(fill, plainFill));
    std::printf("ratio devices10000-memory-vs-wire = %.3f\n",
                static_cast<double>(memoryGrowth) / static_cast<double>(manyBytes));
    router.stop();
    curl_easy_cleanup(bare.curl);
    return 0;
}
