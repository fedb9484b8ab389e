// Times the router client and the devices list against the test router on
// loopback. Each figure is the median of ratios of timings taken side by side in
// one run, so that the machine's drift cancels (the memory figure: one growth).
// The figures and their goals are the table kFigures below; each is printed as
// "ratio NAME = VALUE (goal: at most GOAL) met|missed", and the benchmark exits
// with 1 when a goal is missed.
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
#include <memory>
#include <optional>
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
constexpr const char* kDevicesExpression = R"({"expression":"physical and !self and !voice"})";
// Rounds of calls, each path going first in every other one, so that neither the
// machine's drift nor the order favours one side.
constexpr int kRounds = 50;
constexpr size_t kDevices = 2000;
constexpr size_t kManyDevices = 10000;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double milliseconds(Clock::duration d)
{
    return microseconds(d) / 1000.0;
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

// Runs `first` and `second` in turns, `second` first on odd turns.
template <typename First, typename Second>
void alternate(int turns, First&& first, Second&& second)
{
    for (int turn = 0; turn < turns; ++turn) {
        if (turn % 2 == 0) {
            first();
            second();
        } else {
            second();
            first();
        }
    }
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

struct CurlCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};

// The bare loop's own session and exchange: no parsing, no state, no checks.
class BareClient {
public:
    explicit BareClient(std::string url)
        : mUrl(std::move(url))
    {}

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
        mContext = reply["data"]["contextID"].get<std::string>();
        for (const auto& value : cookies) {
            if (value.find("sessid=") != std::string::npos) {
                mCookie = value.substr(0, value.find(';'));
            }
        }
        return true;
    }

    std::string call(const std::string& service, const std::string& method, const std::string& parameters = "{}") const
    {
        return post({"Authorization: X-Sah " + mContext, "X-Context: " + mContext,
                     "Cookie: " + mCookie + "; sah/contextId=" + mContext,
                     "Content-Type: application/x-sah-ws-1-call+json"},
                    R"({"service":")" + service + R"(","method":")" + method + R"(","parameters":)" + parameters + "}");
    }

private:
    std::string post(const std::vector<std::string>& headers, const std::string& body,
                     std::vector<std::string>* setCookies = nullptr) const
    {
        CURL* curl = mCurl.get();
        curl_easy_reset(curl);
        curl_slist* list = nullptr;
        for (const auto& header : headers) {
            list = curl_slist_append(list, header.c_str());
        }
        list = curl_slist_append(list, "Expect:");
        std::string reply;
        std::string head;
        const std::string url = mUrl + "ws";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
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

    std::string mUrl;
    std::string mContext;
    std::string mCookie;
    std::unique_ptr<CURL, CurlCleanup> mCurl{curl_easy_init()};
};

// What every figure runs against: the test router, the client logged in to it,
// the bare loop logged in as well, and the main window's devices list.
struct Bench {
    TestRouter& router;
    BareClient& bare;
    QTreeWidget* list;
    int calls;
    Json known; // the test router's own devices

    // The router knows `count` devices, copies of its own with unique keys and names.
    void knowDevices(size_t count)
    {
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
    }

    // The same, then the list's reply served as fixed bytes, so that the test
    // router's own work is left out; the reply's size.
    size_t serveDevices(size_t count)
    {
        knowDevices(count);
        const std::string body = bare.call("Devices", "get", kDevicesExpression);
        router.setRawReply("Devices", "get", 200, body);
        return body.size();
    }

    // `perRound` calls of kCalls through CallAPI; the time per call in µs.
    double timeCallAPI(int perRound, int& failures) const
    {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
            failures += ML::CallAPI(service, method) ? 0 : 1;
        }
        return microseconds(Clock::now() - start) / perRound;
    }
};

// ---- The figures ------------------------------------------------------------------------------

// Peak memory of fetching, reading and filling 10,000 devices against the reply's size.
std::optional<double> memoryVsWire(Bench& bench)
{
    const size_t wireBytes = bench.serveDevices(kManyDevices);
    resetPeakMemory();
    const long long before = peakMemory();
    // Fetched and filled as the window fills its list.
    ML::Reply devices = ML::GetDevices();
    if (!devices || !devices->is_array()) {
        std::fprintf(stderr, "the devices call failed: %s\n", ML::LastError().c_str());
        return std::nullopt;
    }
    DeviceList::Fill(bench.list, std::move(devices));
    const long long growth = peakMemory() - before;
    std::printf("  %d rows from %zu bytes: the peak memory grew by %lld bytes\n", bench.list->topLevelItemCount(),
                wireBytes, growth);
    return static_cast<double>(growth) / static_cast<double>(wireBytes);
}

// Filling the list from 10,000 read records against 10,000 plain items of six
// fixed texts in the same kind of list.
std::optional<double> fillVsBareItems(Bench& bench)
{
    bench.serveDevices(kManyDevices);
    QTreeWidget plainList;
    plainList.setColumnCount(6);
    const QStringList texts{QStringLiteral("Appareil"),          QStringLiteral("Connecté"),
                            QStringLiteral("Wi-Fi 5 GHz"),       QStringLiteral("192.168.1.20"),
                            QStringLiteral("02:00:00:00:00:01"), QStringLiteral("05/03/2024 à 08:08")};
    std::vector<double> fill;
    std::vector<double> plainFill;
    for (int i = 0; i < 7; ++i) {
        ML::Reply devices = ML::GetDevices();
        auto start = Clock::now();
        DeviceList::Fill(bench.list, std::move(devices));
        fill.push_back(milliseconds(Clock::now() - start));
        start = Clock::now();
        plainList.clear();
        QList<QTreeWidgetItem*> items;
        for (size_t row = 0; row < kManyDevices; ++row) {
            items.append(new QTreeWidgetItem(texts));
        }
        plainList.addTopLevelItems(items);
        plainFill.push_back(milliseconds(Clock::now() - start));
    }
    std::printf("  %d rows filled in %.1f ms, plain items in %.1f ms\n", bench.list->topLevelItemCount(), median(fill),
                median(plainFill));
    return pairedRatio(fill, plainFill);
}

// CallAPI against a bare libcurl loop making the same calls, both on a new connection per call.
std::optional<double> callApiVsBareLibcurl(Bench& bench)
{
    for (int i = 0; i < 50; ++i) { // warms both paths
        const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
        static_cast<void>(ML::CallAPI(service, method));
        static_cast<void>(bench.bare.call(service, method));
    }
    const int perRound = bench.calls / kRounds;
    std::vector<double> client;
    std::vector<double> baseline;
    int failures = 0;
    alternate(
        kRounds, [&] { client.push_back(bench.timeCallAPI(perRound, failures)); },
        [&] {
            const auto start = Clock::now();
            for (int i = 0; i < perRound; ++i) {
                const auto& [service, method] = kCalls[static_cast<size_t>(i) % kCalls.size()];
                failures += bench.bare.call(service, method).empty() ? 1 : 0;
            }
            baseline.push_back(microseconds(Clock::now() - start) / perRound);
        });
    std::printf("  CallAPI %.1f µs per call, bare libcurl %.1f µs (%d rounds of %d calls, %d failures)\n",
                median(client), median(baseline), kRounds, perRound, failures);
    if (failures > 0) {
        return std::nullopt;
    }
    return pairedRatio(client, baseline);
}

// The same calls against the test router as routers serve (Nagle's algorithm on,
// the reply's head and body written apart) and against one that sets TCP_NODELAY,
// each round in a session opened outside the timing.
std::optional<double> nagleVsNoDelay(Bench& bench)
{
    TestRouter noDelayRouter(bench.router.password());
    noDelayRouter.setTcpNoDelay(true);
    if (!noDelayRouter.start()) {
        std::fprintf(stderr, "the second test router did not start\n");
        return std::nullopt;
    }
    const auto useRouter = [](const TestRouter& target) {
        ML::SetURLInMemory(target.baseUrl());
        static_cast<void>(ML::Connect());
    };
    const int perRound = bench.calls / kRounds;
    std::vector<double> withNagle;
    std::vector<double> withNoDelay;
    int failures = 0;
    alternate(
        kRounds,
        [&] {
            useRouter(bench.router);
            withNagle.push_back(bench.timeCallAPI(perRound, failures));
        },
        [&] {
            useRouter(noDelayRouter);
            withNoDelay.push_back(bench.timeCallAPI(perRound, failures));
        });
    useRouter(bench.router);
    noDelayRouter.stop();
    std::printf("  Nagle's algorithm on %.1f µs per call, TCP_NODELAY %.1f µs (%d failures)\n", median(withNagle),
                median(withNoDelay), failures);
    if (failures > 0) {
        return std::nullopt;
    }
    return pairedRatio(withNagle, withNoDelay);
}

// Fetching and reading 2,000 devices against fetching the same bytes alone.
std::optional<double> devicesFetchParseVsBareFetch(Bench& bench)
{
    // First as the test router computes the list at every request: the whole path.
    bench.knowDevices(kDevices);
    std::vector<double> fetch;
    std::vector<double> bareFetch;
    std::vector<double> parse;
    size_t bytes = 0;
    for (int i = 0; i < 21; ++i) {
        auto start = Clock::now();
        static_cast<void>(ML::GetDevices());
        fetch.push_back(milliseconds(Clock::now() - start));
        start = Clock::now();
        const std::string body = bench.bare.call("Devices", "get", kDevicesExpression);
        bareFetch.push_back(milliseconds(Clock::now() - start));
        bytes = body.size();
        start = Clock::now();
        static_cast<void>(ML::ParseReply(body));
        parse.push_back(milliseconds(Clock::now() - start));
    }
    std::printf("  %zu records (%zu bytes) computed by the test router: fetched and read in %.1f ms, "
                "fetched bare in %.1f ms, read alone in %.1f ms\n",
                kDevices, bytes, median(fetch), median(bareFetch), median(parse));

    // The figure: the same reply as fixed bytes, the client's own share.
    bench.serveDevices(kDevices);
    std::vector<double> fixedFetch;
    std::vector<double> bareFixedFetch;
    size_t listed = 0;
    alternate(
        41,
        [&] {
            const auto start = Clock::now();
            const ML::Reply list = ML::GetDevices();
            fixedFetch.push_back(milliseconds(Clock::now() - start));
            listed = list ? list->as_array().size() : 0;
        },
        [&] {
            const auto start = Clock::now();
            static_cast<void>(bench.bare.call("Devices", "get", kDevicesExpression));
            bareFixedFetch.push_back(milliseconds(Clock::now() - start));
        });
    std::printf("  as fixed bytes: %zu records fetched and read in %.1f ms, fetched bare in %.1f ms\n", listed,
                median(fixedFetch), median(bareFixedFetch));
    if (listed != kDevices) {
        return std::nullopt;
    }
    return pairedRatio(fixedFetch, bareFixedFetch);
}

// ---- The goals --------------------------------------------------------------------------------

struct Figure {
    const char* name;
    const char* compares;
    double goal; // at most
    std::optional<double> (*measure)(Bench&);
};

// Run in this order: the memory figure first, before the other figures' allocations.
constexpr Figure kFigures[] = {
    {"devices10000-memory-vs-wire",
     "the peak memory of fetching, reading and filling 10,000 devices against the reply's size", 3.0, memoryVsWire},
    {"devices10000-fill-vs-bare-items",
     "filling the list from 10,000 read records against 10,000 plain items of six fixed texts", 2.0, fillVsBareItems},
    {"callapi-vs-bare-libcurl",
     "CallAPI against a bare libcurl loop making the same calls, both on a new connection per call", 1.10,
     callApiVsBareLibcurl},
    {"callapi-nagle-server-vs-nodelay-server",
     "the same calls against the test router as routers serve (Nagle on) and with TCP_NODELAY", 1.2, nagleVsNoDelay},
    {"devices2000-fetch-parse-vs-bare-fetch", "fetching and reading 2,000 devices against fetching the bytes alone",
     3.0, devicesFetchParseVsBareFetch},
};

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(kRounds * 2, std::atoi(argv[1])) : 10000;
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
    BareClient bare(router.baseUrl());
    if (!ML::Connect() || !bare.login(router.password())) {
        std::fprintf(stderr, "login failed: %s\n", ML::LastError().c_str());
        return 1;
    }
    const Json served = Json::parse(bare.call("Devices", "get", kDevicesExpression), nullptr, false);
    Json known = served.is_object() ? served.value("/result/status"_json_pointer, Json()) : Json();
    if (!known.is_array() || known.empty()) {
        std::fprintf(stderr, "the test router knows no device\n");
        return 1;
    }

    std::printf("build type: %s (timings are meaningful in an optimised build)\n", KESTRANE_BENCH_BUILD_TYPE);
    bool allMet = true;
    {
        Bench bench{router, bare, Window1::instance()->lstAppareils, calls, std::move(known)};
        for (const Figure& figure : kFigures) {
            std::printf("%s: %s\n", figure.name, figure.compares);
            std::fflush(stdout);
            const std::optional<double> value = figure.measure(bench);
            const bool met = value && *value <= figure.goal;
            allMet = allMet && met;
            if (value) {
                std::printf("ratio %s = %.3f (goal: at most %.2f) %s\n", figure.name, *value, figure.goal,
                            met ? "met" : "missed");
            } else {
                std::printf("ratio %s = none, the measure failed (goal: at most %.2f) missed\n", figure.name,
                            figure.goal);
            }
            std::fflush(stdout);
        }
    }
    Window1::destroyInstance();
    router.stop();
    curl_global_cleanup();
    return allMet ? 0 : 1;
}
