#pragma once

#include "model/field_map.h"
#include "model/number.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

class StringPool;

// A JSON form of a record that cannot be read; the message says which part is wrong.
class RecordFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// One shared record: id, type, the server sequence (0 until the server numbers it) and its
// fields in insertion order, each with value, stamp and author. Records are merged field by
// field, the larger stamp winning; a record is deleted when its field "_deleted" is true and
// keeps its other fields.
//
// Readers never fail: a field that is absent or holds null reads as absent, and a value of
// the wrong kind reads as the empty result of the reader.
class SyncRecord
{
public:
    QString id;
    QString type;
    qint64 seq = 0;

    SyncRecord() = default;
    SyncRecord(QString id, QString type, qint64 seq = 0)
        : id(std::move(id)), type(std::move(type)), seq(seq) {}
    SyncRecord(QString id, QString type, qint64 seq, FieldMap fields)
        : id(std::move(id)), type(std::move(type)), seq(seq), fields_(std::move(fields)) {}

    const FieldMap& fields() const { return fields_; }
    // The stored field, also when it holds null (a cleared field keeps its stamp); nullptr
    // when the record has no field with that key.
    const FieldValue* field(FieldKey key) const { return fields_.find(key); }
    // Stores the field as given, without comparing stamps.
    void setField(const QString& key, FieldValue value) { fields_.set(key, std::move(value)); }
    void setField(InternedKey key, FieldValue value) { fields_.set(key, std::move(value)); }
    bool removeField(FieldKey key) { return fields_.remove(key); }

    // The raw value; null when the field is absent or holds null.
    const Json& operator[](FieldKey key) const;
    // The field exists with a value other than null.
    bool has(FieldKey key) const;
    // A text unchanged, any other value through its text form (see textOf); nullopt when
    // absent or null.
    std::optional<QString> str(FieldKey key) const;
    // A number unchanged; a text with every "," read as "." and parsed; nullopt otherwise.
    std::optional<Number> number(FieldKey key) const;
    // number() as a real, or cut toward zero to a whole number.
    std::optional<double> real(FieldKey key) const;
    std::optional<qint64> whole(FieldKey key) const;
    // True only when the value is the boolean true.
    bool flag(FieldKey key) const;
    // The value when it is a list, else an empty list.
    const JsonArray& list(FieldKey key) const;
    // The text elements of list(key), in order, other elements left out.
    QStringList strings(FieldKey key) const;
    // The value when it is a map, else an empty map.
    const JsonObject& map(FieldKey key) const;
    // Every field whose key starts with the prefix and whose value is not null, keyed by the
    // rest of the key, in field order.
    JsonObject withPrefix(FieldKey prefix) const;
    // Every field key to its value, null values left out, in field order.
    JsonObject values() const;
    // The greatest field stamp in text order; "" without fields.
    QString lastStamp() const;
    // The same stamp; nullptr without fields.
    const FieldStamp* latestStamp() const;
    bool isDeleted() const { return flag(u"_deleted"); }

    // An independent copy with its own fields.
    SyncRecord copy() const { return *this; }

    // Merges the other record's fields into this one: an incoming field replaces the local
    // one when that is absent or has a smaller stamp in text order; equal stamps keep the
    // local field. A value is replaced whole (a map is never merged key by key). The
    // sequence becomes the larger of the two; an empty type takes the other's type.
    // Gives the keys that were replaced, in the other record's field order.
    QStringList mergeFrom(const SyncRecord& other);
    QStringList mergeFrom(SyncRecord&& other);
    // mergeFrom for the server's copy of the record, whose field order is the order: its
    // fields come first in its order, then the fields only this copy has (changes not yet
    // sent) in their own order. reordered, when given, tells whether the order differs from
    // the one mergeFrom would leave (this copy's keys, then new keys appended).
    QStringList mergeFromServer(SyncRecord&& server, bool* reordered = nullptr);

    // The JSON form {"id", "type", "seq" (only when not 0), "f": {key: {"v", "t", "b" (only
    // when set)}}}. fromJson throws RecordFormatError for any other shape. The pool, when
    // given, shares the type's text between records; field keys, stamps' nodes and authors
    // are held once for the whole program whatever the pool.
    static SyncRecord fromJson(const Json& json, StringPool* pool = nullptr);
    static SyncRecord fromJson(Json&& json, StringPool* pool = nullptr);
    // fromJson of the text, read straight into the record where the text has the form toJson
    // writes; throws RecordFormatError also for text that is no JSON.
    static SyncRecord fromText(std::string_view text, StringPool* pool = nullptr);
    Json toJson() const;

    // A record whose fields are packed bytes (PackedFields) that passed the check; they are
    // read when first used.
    static SyncRecord fromPacked(QString id, QString type, qint64 seq, std::string_view packed);
    // The same over bytes that stay as they are for the life of the program, read in place.
    static SyncRecord fromBorrowedPacked(QString id, QString type, qint64 seq, std::string_view packed);
    // The fields in that packed form.
    QByteArray packedFields() const { return fields_.packed(); }

    // Records held one by one (a store holds millions) sit in the store's value memory,
    // without a header each.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* record, std::size_t bytes) noexcept;
    // Containers still build records in their own memory.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Same id, type, seq and fields in the same order.
    bool operator==(const SyncRecord& other) const = default;

private:
    template <typename Source>
    static SyncRecord decode(Source&& json, StringPool* pool);

    FieldMap fields_;
};

// The text form of a stored value: a text unchanged, whole numbers as digits, reals in
// their shortest form, "true"/"false", lists and maps as compact JSON; nullopt for null.
std::optional<QString> textOf(const Json& value);
