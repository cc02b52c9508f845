#pragma once

// A bare connection to a server on this machine, for requests a client library would not send as
// they are (a body not sent yet) and answers read as the bytes they are.

#include <chrono>
#include <cstdint>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace DevServer::Testing {

class RawConnection {
public:
    // From the loopback address given (any of 127.0.0.0/8), or the system's choice; with a
    // receive buffer of that size, so that an answer not read soon fills it.
    explicit RawConnection(int port, const char* from = nullptr, int receiveBytes = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        if (receiveBytes > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
                ::bind(fd_, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0)
                return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool send(const std::string& bytes) const { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // What arrives until the text holds the marker or the connection ends, waiting at most the time given.
    std::string readUntil(const std::string& marker, int waitMillis, bool* ended = nullptr) const
    {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
        while (got.find(marker) == std::string::npos)
            if (!readSome(got, until, ended)) break;
        return got;
    }

    // Everything that arrives until the server ends the connection; empty when it does not end
    // within the time given.
    std::string readToTheEnd(int waitMillis) const
    {
        std::string got;
        bool ended = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
        while (readSome(got, until, &ended)) {
        }
        return ended ? got : std::string();
    }

private:
    // Adds what comes next; false when nothing came in time or the connection ended (ended says so).
    bool readSome(std::string& got, std::chrono::steady_clock::time_point until, bool* ended) const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
        char buffer[16384];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (ended) *ended = true;
            return false;
        }
        got.append(buffer, std::size_t(n));
        return true;
    }

    int fd_;
    bool connected_ = false;
};

} // namespace DevServer::Testing
