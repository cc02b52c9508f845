#pragma once

// A bare client of the stand-in server's synchronisation, the reference a program's first
// synchronisation is held against: every round of "/api/sync" with nothing posted, reading
// only each answer's "seq" and "more" as the answer streams in (no parse of the records,
// nothing kept but its end; gzip inflated by igzip, the fastest inflater here, so that the
// client's share of the transfer stays small beside the server's).

#include <httplib.h>

#include <isa-l/igzip_lib.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace BareClient {

// The whole number after the last `"key":` of the text.
inline std::int64_t lastNumber(std::string_view text, std::string_view key)
{
    const std::size_t at = text.rfind(key);
    std::int64_t value = -1;
    if (at != std::string_view::npos) std::from_chars(text.data() + at + key.size(), text.data() + text.size(), value);
    return value;
}

// What the client keeps of an answer as it streams in: its last few kilobytes, where "seq"
// and "more" are.
class AnswerTail
{
public:
    explicit AnswerTail(bool gzip) : gzip_(gzip)
    {
        if (!gzip_) return;
        isal_inflate_init(&inflate_);
        inflate_.crc_flag = ISAL_GZIP;
        scratch_.resize(256 * 1024);
    }

    bool take(const char* data, std::size_t size)
    {
        if (!gzip_) {
            keep(std::string_view(data, size));
            return true;
        }
        inflate_.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
        inflate_.avail_in = static_cast<std::uint32_t>(size);
        while (inflate_.avail_in > 0 && inflate_.block_state != ISAL_BLOCK_FINISH) {
            inflate_.next_out = reinterpret_cast<std::uint8_t*>(scratch_.data());
            inflate_.avail_out = static_cast<std::uint32_t>(scratch_.size());
            if (isal_inflate(&inflate_) != ISAL_DECOMP_OK) return false;
            keep(std::string_view(scratch_.data(), scratch_.size() - inflate_.avail_out));
        }
        return true;
    }
    bool complete() const { return !gzip_ || inflate_.block_state == ISAL_BLOCK_FINISH; }
    std::string_view text() const { return tail_; }
    // The answer's bytes as the server wrote them, inflated.
    std::size_t bytes() const { return bytes_; }

private:
    static constexpr std::size_t kKept = 4096;
    void keep(std::string_view part)
    {
        bytes_ += part.size();
        if (part.size() >= kKept) {
            tail_.assign(part.substr(part.size() - kKept));
            return;
        }
        tail_.append(part);
        if (tail_.size() > 2 * kKept) tail_.erase(0, tail_.size() - kKept);
    }

    const bool gzip_;
    inflate_state inflate_{};
    std::string scratch_;
    std::string tail_;
    std::size_t bytes_ = 0;
};

// The session token of a one-time sign-in link ("…?signin=CODE"); empty on failure.
inline std::string signInWithLink(httplib::Client& http, std::string_view link)
{
    const std::size_t at = link.find("signin=");
    if (at == std::string_view::npos) return {};
    const std::string_view code = link.substr(at + 7, link.find('&', at) - at - 7);
    const auto login = http.Post("/api/login/link", R"({"code":")" + std::string(code) + R"(","device":"bench"})", "application/json");
    if (!login || login->status != 200) return {};
    const std::string_view body = login->body;
    const std::size_t key = body.find(R"("token":")");
    if (key == std::string_view::npos) return {};
    const std::size_t from = key + 9;
    return std::string(body.substr(from, body.find('"', from) - from));
}

// Every round of a first synchronisation; bytes adds up the answers' inflated bytes.
inline bool transfer(httplib::Client& http, const httplib::Headers& headers, std::size_t& bytes, std::string& problem)
{
    std::int64_t seq = 0;
    for (bool more = true; more;) {
        std::optional<AnswerTail> tail;
        httplib::Request request;
        request.method = "POST";
        request.path = "/api/sync";
        request.headers = headers;
        request.body = R"({"seq":)" + std::to_string(seq) + R"(,"patches":[]})";
        request.set_header("Content-Type", "application/json");
        request.response_handler = [&](const httplib::Response& response) {
            tail.emplace(response.get_header_value("Content-Encoding") == "gzip");
            return true;
        };
        request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
            return tail && tail->take(data, size);
        };
        httplib::Response response;
        httplib::Error error = httplib::Error::Success;
        if (!http.send(request, response, error) || response.status != 200 || !tail || !tail->complete()) {
            problem = "sync failed";
            return false;
        }
        bytes += tail->bytes();
        seq = lastNumber(tail->text(), R"(,"seq":)");
        more = tail->text().rfind(R"(,"more":true,)") != std::string_view::npos;
    }
    return true;
}

} // namespace BareClient
