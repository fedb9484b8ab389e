// kestrane-testrouter [--port N] [--password P] [--stall-after-login] [--nodelay] [--raw-reply TARGET FILE]...
// Serves the test router on 127.0.0.1 until SIGINT or SIGTERM, so that the
// application (or curl) can be pointed at it by hand. The first line printed is
// the router's address.

#include "TestRouter.h"

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

int usage(const char* program)
{
    std::cerr << "usage: " << program
              << " [--port N] [--password P] [--stall-after-login] [--nodelay] [--raw-reply TARGET FILE]...\n"
              << "  --port N             port on 127.0.0.1 (default: a free one)\n"
              << "  --password P         router password (default: demo-password)\n"
              << "  --stall-after-login  accept logins, then answer no other request\n"
              << "  --nodelay            set TCP_NODELAY (default: Nagle's algorithm on, as on routers)\n"
              << "  --raw-reply TARGET FILE\n"
              << "                       answers TARGET with the bytes of FILE (HTTP 200), as a broken\n"
              << "                       router would: TARGET is Service/method, Service (every method)\n"
              << "                       or * (every service call but the login)\n";
    return 2;
}

struct RawReply {
    std::string service;
    std::string method;
    std::string file;
};

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    std::string password = "demo-password";
    bool stallAfterLogin = false;
    bool noDelay = false;
    std::vector<RawReply> rawReplies;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stall-after-login") {
            stallAfterLogin = true;
        } else if (arg == "--nodelay") {
            noDelay = true;
        } else if (arg == "--raw-reply" && i + 2 < argc) {
            const std::string target = argv[++i];
            const auto slash = target.find('/');
            rawReplies.push_back(
                {target.substr(0, slash), slash == std::string::npos ? "" : target.substr(slash + 1), argv[++i]});
        } else if ((arg == "--port" || arg == "--password") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--password") {
                password = value;
                continue;
            }
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || number < 0 || number > 65535) {
                return usage(argv[0]);
            }
            port = static_cast<int>(number);
        } else {
            return usage(argv[0]);
        }
    }

    // Block the stop signals in every thread (the server's threads inherit the
    // mask), then wait for one here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    kestrane::test::TestRouter router(password);
    router.setStallAfterLogin(stallAfterLogin);
    router.setTcpNoDelay(noDelay);
    for (RawReply& raw : rawReplies) {
        std::ifstream file(raw.file, std::ios::binary);
        if (!file) {
            std::cerr << "kestrane-testrouter: cannot read " << raw.file << "\n";
            return 1;
        }
        std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        router.setRawReply(raw.service, raw.method, 200, std::move(body));
    }
    if (!router.start(port)) {
        std::cerr << "kestrane-testrouter: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << router.baseUrl() << std::endl;
    std::cerr << "Livebox test router (password given with --password); Ctrl-C stops it.\n";

    int received = 0;
    sigwait(&stopSignals, &received);
    router.stop();
    return 0;
}
