#pragma once

// Answers written as text: a stored record goes out by putting the text of its fields, as the
// row holds it, into the answer, instead of reading it into a tree and writing the tree again.
// What is written here is byte for byte what serializing the same values gives.

#include "util/json.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace DevServer::AnswerText {

// The text as a JSON string, escaped as the JSON library escapes it.
void appendString(std::string& out, std::string_view text);

// Whether the text is one JSON object and nothing else (no space around it).
bool isObject(std::string_view text);

// isObject for texts served again and again: a text found to be an object is remembered by a
// 64-bit hash of it, so the rows of a store are read through once per run of the server, not
// once per answer. Forgets texts when they crowd it; a forgotten text is read again. Safe to
// use from several threads.
class KnownObjects {
public:
    KnownObjects();
    bool isObject(std::string_view text);

private:
    static constexpr std::size_t kSlots = std::size_t{1} << 18;
    std::unique_ptr<std::atomic<std::uint64_t>[]> hashes_;
};

// The wire form of a record whose fields are given as the text of their JSON object: the
// bytes of serializing StoredRecord::toJson.
void appendRecord(std::string& out, std::string_view id, std::string_view type, std::int64_t seq,
                  std::string_view fieldsText);

// `"key":` and the serialized value, after a "," unless it opens the object.
void appendMember(std::string& out, std::string_view key, const Json& value);
void appendMember(std::string& out, std::string_view key, const JsonArray& value);

} // namespace DevServer::AnswerText
