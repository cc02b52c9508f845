#pragma once

#include <stdexcept>
#include <string>

namespace DevServer {

// A refusal answered as {"error": message} with the status; thrown by any handler.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

inline HttpError badRequest(const std::string& message) { return HttpError(400, message); }

} // namespace DevServer
