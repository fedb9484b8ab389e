#pragma once

// The maker's update server on 127.0.0.1: serves the version file with the
// status, body and extra header lines a test sets, records the headers of every
// request, can redirect once or in a loop, and can stay silent until it is stopped.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VersionServer {
public:
    struct Request {
        std::string path;
        httplib::Headers headers; // names compared ignoring case

        std::string header(const std::string& name) const
        {
            const auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    VersionServer()
    {
        mServer.Get("/auto-update/kestrane/version.txt", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mMutex);
            mRequests.push_back({req.path, req.headers});
            if (mSilent) {
                mReleased.wait_for(lock, std::chrono::seconds(30), [this] { return !mSilent; });
            }
            if (mRedirect) {
                res.set_redirect("/moved/version.txt", 302);
                return;
            }
            if (mRedirectLoop) {
                res.set_redirect("/loop/1", 302);
                return;
            }
            res.status = mStatus;
            for (int i = 0; i < mHeaderLines; ++i) {
                res.set_header("X-Padding", std::to_string(i));
            }
            res.set_content(mBody, "text/plain");
        });
        // Where the file has moved to, when the server redirects.
        mServer.Get("/moved/version.txt", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mMutex);
            mRequests.push_back({req.path, req.headers});
            res.status = 200;
            res.set_content(mBody, "text/plain");
        });
        // Each step of the loop sends the client on to the next one.
        mServer.Get(R"(/loop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mMutex);
            mRequests.push_back({req.path, req.headers});
            res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1].str()) + 1), 302);
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        if (mPort > 0) {
            mThread = std::thread([this] { mServer.listen_after_bind(); });
            // stop() before the loop runs would be lost, and join() would wait for ever.
            while (!mServer.is_running()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    ~VersionServer()
    {
        {
            std::lock_guard lock(mMutex);
            mSilent = false;
        }
        mReleased.notify_all();
        mServer.stop();
        if (mThread.joinable()) {
            mThread.join();
        }
    }

    VersionServer(const VersionServer&) = delete;
    VersionServer& operator=(const VersionServer&) = delete;

    int port() const { return mPort; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(mPort); }

    // The version file's reply, with this many "X-Padding" header lines besides its own.
    void reply(int status, std::string body, int headerLines = 0)
    {
        std::lock_guard lock(mMutex);
        mStatus = status;
        mBody = std::move(body);
        mHeaderLines = headerLines;
    }

    // Answers with a redirect to /moved/version.txt, which serves the body.
    void redirect()
    {
        std::lock_guard lock(mMutex);
        mRedirect = true;
    }

    // Redirects the version file to /loop/1, /loop/1 to /loop/2, and so on for ever.
    void redirectLoop()
    {
        std::lock_guard lock(mMutex);
        mRedirectLoop = true;
    }

    // Holds every answer back until the server is stopped.
    void staySilent()
    {
        std::lock_guard lock(mMutex);
        mSilent = true;
    }

    std::vector<Request> requests() const
    {
        std::lock_guard lock(mMutex);
        return mRequests;
    }

    // A loopback port on which nothing listens (connections are refused).
    static int closedPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port = ntohs(addr.sin_port);
        }
        ::close(fd);
        return port;
    }

private:
    httplib::Server mServer;
    std::thread mThread;
    int mPort = 0;
    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    std::vector<Request> mRequests;
    int mStatus = 200;
    std::string mBody;
    int mHeaderLines = 0;
    bool mSilent = false;
    bool mRedirect = false;
    bool mRedirectLoop = false;
};
