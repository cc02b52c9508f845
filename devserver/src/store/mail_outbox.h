#pragma once

// The stand-in server sends no e-mail: each message becomes a file in "mail/" of the data
// directory (readable by the owner only), and tests read them from memory.

#include <filesystem>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace DevServer {

struct Mail {
    std::string to;
    std::string subject;
    std::string text;
};

// One address that cannot add recipients or headers: a single "@" with text on both sides, no
// blanks, commas, semicolons, angle brackets, quotes or line breaks, at most 254 characters.
bool isPlainMailAddress(const std::string& address);

class MailOutbox {
public:
    // No folder: messages are kept in memory only.
    explicit MailOutbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Gives the file written, empty when kept in memory only.
    std::filesystem::path send(const Mail& mail);
    std::vector<Mail> sent() const;

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::vector<Mail> sent_;
    int counter_ = 0;
};

} // namespace DevServer
