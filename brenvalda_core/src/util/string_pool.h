#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>

// Shares one QString per distinct UTF-8 text. Decoding many records with the same field
// keys and authors through one pool keeps a single copy of each text in memory and skips
// the UTF-8 conversion for every repeat. Not thread-safe: one pool per decoding thread.
class StringPool
{
public:
    QString get(std::string_view utf8);
    std::size_t size() const { return texts_.size(); }
    void clear() { texts_.clear(); }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
};
