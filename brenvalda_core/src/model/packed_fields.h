#pragma once

#include "model/field_map.h"
#include "model/sync_record.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A record's fields in the store's own binary form: what the store file keeps and what a
// record holds until it is first read. It is about a third of the JSON form, and reading it
// needs no parse: keys, texts and numbers stand as they are, a stamp is its packed word and
// its node's place, each node and author is written once per record, and fields written
// together name their stamp once.
//
//   version 1 | nodes | authors | field count | fields
//   field:  key | stamp | author place + 1 (0: none) | value
//   stamp:  0 none, 1 the previous field's, 2 word and node place, 3 text
//   value:  0 null, 1 false, 2 true, 3 whole (zigzag), 4 unsigned whole, 5 real (8 bytes),
//           6 text, 7 list (count, values), 8 map (count, key and value each), 9 and 10 a
//           list or map with the byte length of its count and items first (a field's large
//           list or map is written so, for readers of other fields to step over it at once)
// Counts, lengths, places and whole numbers are unsigned LEB128; texts are UTF-8 with their
// length first.
class StringPool;

namespace PackedFields {

// The packed form of the fields, in their order.
QByteArray encode(const FieldMap& fields);

// Whether the bytes are a packed field list, read through to their end; latest, when given,
// becomes the greatest of it and the stamps found.
bool check(std::string_view bytes, FieldStamp* latest = nullptr);

// The fields of bytes that passed check.
FieldMap decode(std::string_view bytes);
// The fields of bytes that passed check whose key (UTF-8) wanted accepts, in their order;
// their values in the default memory. The reading ends once enough are taken (keys are
// distinct in what the store writes): a reader of one field of a record stops at it.
std::vector<FieldMap::Entry> fieldsOf(std::string_view bytes, const std::function<bool(std::string_view key)>& wanted,
                                      std::size_t enough = SIZE_MAX);

// The packed form of a record's fields in their JSON form ({key: {"v": value, "t": stamp,
// "b": author}}, "t" and "b" texts or null), in their order, read straight from the JSON
// without making the fields first. fixedStampsOnly leaves out the fields whose stamp is not
// in the clock's fixed form, or missing. nullopt, with what is wrong in error, for any other shape.
std::optional<QByteArray> encodeJson(const JsonObject& fields, std::string& error, bool fixedStampsOnly = false);
// The same into out, false for a wrong shape.
bool encodeJson(const JsonObject& fields, std::string& out, std::string& error, bool fixedStampsOnly = false);

// SyncRecord::fromJson of the same JSON, its fields kept packed as they are read (see
// SyncRecord::fromPacked): for records that go to the store before anything reads them.
// Throws RecordFormatError as fromJson does.
SyncRecord recordFromJson(const Json& json, StringPool* pool = nullptr, bool fixedStampsOnly = false);

} // namespace PackedFields
