#pragma once

// Answers written as text: a stored record goes out by putting the text of its fields, as the
// row holds it, into the answer, instead of reading it into a tree and writing the tree again.
// What is written here is byte for byte what serializing the same values gives.

#include "util/json.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace DevServer::AnswerText {

// The text as a JSON string, escaped as the JSON library escapes it.
void appendString(std::string& out, std::string_view text);

// Whether the text is one JSON object and nothing else (no space around it).
bool isObject(std::string_view text);

// The checksum a stored text is known by: never 0.
std::uint64_t textSum(std::string_view text);

// isObject for the rows of a store, served again and again: a row's text found to be an
// object is remembered by the row's sequence with a checksum of the text, so that each text is
// read through once per run of the server, not once per answer, and the memory is visited in
// the order answers go through the rows. A text changed under its sequence reads again. Safe
// to use from several threads.
class KnownObjects {
public:
    KnownObjects();
    ~KnownObjects();
    KnownObjects(const KnownObjects&) = delete;
    KnownObjects& operator=(const KnownObjects&) = delete;

    bool isObject(std::int64_t seq, std::string_view text);
    // The same, also giving the text's textSum when it is an object. A text the store wrote
    // itself, whose sum it kept (writtenSum; 0 for none), is that sum and is not read.
    bool isObject(std::int64_t seq, std::string_view text, std::uint64_t& sum, std::uint64_t writtenSum = 0);

private:
    // Sequences in blocks made when first needed; past the last block texts are read each time.
    static constexpr std::size_t kBlockSlots = std::size_t{1} << 16;
    static constexpr std::size_t kBlocks = std::size_t{1} << 10;
    std::atomic<std::uint64_t>* slot(std::int64_t seq);

    std::unique_ptr<std::atomic<std::atomic<std::uint64_t>*>[]> blocks_;
    std::mutex making_;
};

// Walks the members of a JSON object's text, at its top level only, without reading their
// values: for taking a few fields out of a stored record. The text must be JSON (isObject).
class Members {
public:
    explicit Members(std::string_view object);
    // The next member's key as written (between its quotes) and the text of its value; false at
    // the end, and also where a key holds an escape, which a caller comparing keys by their
    // bytes cannot judge (failed() tells).
    bool next(std::string_view& key, std::string_view& value);
    bool failed() const { return failed_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The wire form of a record whose fields are given as the text of their JSON object: the
// bytes of serializing StoredRecord::toJson.
void appendRecord(std::string& out, std::string_view id, std::string_view type, std::int64_t seq,
                  std::string_view fieldsText);

// `"key":` and the serialized value, after a "," unless it opens the object.
void appendMember(std::string& out, std::string_view key, const Json& value);
void appendMember(std::string& out, std::string_view key, const JsonArray& value);

} // namespace DevServer::AnswerText
