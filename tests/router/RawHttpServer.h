/*
 * Serves a fixed script of answers on a kernel-chosen loopback port from one background thread
 * started by the constructor. For each Answer in order it accepts one connection, reads one
 * request and records its raw bytes under the mutex. It then waits, sends the scripted bytes, and
 * closes the socket or keeps it until the script ends. Once the script is spent the thread ends
 * and later connections are never accepted. The test thread may call requests() at any time, and
 * the destructor sets the stop flag, which every wait loop checks, then joins the thread.
 */
#pragma once

// A bare loopback TCP listener for transport tests: it takes connections one at a
// time, keeps the raw request bytes exactly as they arrived (header order
// included, which HTTP libraries lose) and answers each with a scripted reply.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // macOS: a closed peer is seen by the client anyway
#endif

namespace kestrane::test {

class RawHttpServer {
public:
    // What the server does with one connection once it has read the request.
    struct Answer {
        std::string bytes; // sent as they are (may be a partial reply)
        int delayMs = 0;   // wait before sending
        bool close = true; // close the connection afterwards
    };

    // If bind or listen fails, the port stays 0 and no thread starts, so connections to url()
    // fail.
    explicit RawHttpServer(std::vector<Answer> answers)
        : m_answers(std::move(answers))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0) {
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    // Joining before closing the listener keeps the thread from polling a closed descriptor;
    // stopping can still take up to one 2 s read wait.
    ~RawHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_listener);
    }

    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    std::vector<std::string> requests() const
    {
        // Copied under the lock because the serve thread may be appending at the same moment.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A complete HTTP/1.1 reply with the given extra header lines and body.
    static std::string reply(const std::string& body, const std::vector<std::string>& headers = {}, int status = 200)
    {
        // Always adds Content-Length and Connection: close, so extra headers must not repeat them;
        // the reason phrase is a fixed "X".
        std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
        for (const auto& header : headers) {
            text += header + "\r\n";
        }
        text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return text;
    }

private:
    bool waitReadable(int fd, int timeoutMs) const
    {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, timeoutMs) > 0;
    }

    std::string readRequest(int fd) const
    {
        std::string data;
        char buffer[4096];
        // Stops at the end of the header block plus Content-Length bytes, on close or error, after
        // 2 s without data, or on stop. The length is looked up once, case-sensitively, and only
        // before the header end; without it the body is taken as empty. A blank line starting at
        // offset 100 with length 2 gives expected = 106.
        size_t expected = std::string::npos;
        while (!m_stop && waitReadable(fd, 2000)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            data.append(buffer, static_cast<size_t>(n));
            const auto end = data.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                size_t contentLength = 0;
                const auto at = data.find("Content-Length: ");
                if (at != std::string::npos && at < end) {
                    contentLength = std::stoul(data.substr(at + 16));
                }
                expected = end + 4 + contentLength;
            }
            if (expected != std::string::npos && data.size() >= expected) {
                break;
            }
        }
        return data;
    }

    void serve()
    {
        for (const Answer& answer : m_answers) {
            int client = -1;
            while (!m_stop && client < 0) {
                if (waitReadable(m_listener, 100)) {
                    client = ::accept(m_listener, nullptr, nullptr);
                }
            }
            if (client < 0) {
                return;
            }
            const std::string request = readRequest(client);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
            while (!m_stop && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Empty bytes send nothing, so a closing answer leaves the client with a connection
            // closed without any reply.
            if (!answer.bytes.empty()) {
                ::send(client, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL);
            }
            if (answer.close) {
                ::close(client);
            } else {
                // Kept-open connections are not read again; they are closed only after the whole
                // script is served.
                m_open.push_back(client);
            }
        }
        for (int fd : m_open) {
            ::close(fd);
        }
    }

    // m_answers and m_open are used only by the serve thread after construction, m_requests is
    // shared and guarded by m_mutex, and m_stop is written by the destructor and read by the
    // thread.
    std::vector<Answer> m_answers;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<int> m_open;
};

} // namespace kestrane::test
