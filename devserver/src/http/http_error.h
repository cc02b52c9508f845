#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace DevServer {

// A refusal answered as {"error": message} with the status; thrown by any handler.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }
    // Headers sent with the refusal ("Retry-After" on 429).
    HttpError&& withHeader(std::string name, std::string value) &&
    {
        headers_.emplace_back(std::move(name), std::move(value));
        return std::move(*this);
    }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

private:
    int status_;
    std::vector<std::pair<std::string, std::string>> headers_;
};

inline HttpError badRequest(const std::string& message) { return HttpError(400, message); }

} // namespace DevServer
