// A row of the local store, as a damaged or foreign store file may hold it: the first byte picks
// a record's text or its packed fields, the rest is the row. A text reads twice alike (a failed
// read must leave nothing behind for the next) as the record its parsed tree gives, or fails
// with RecordFormatError; packed fields that pass the check read, pack again to fields that read
// the same, and a field reader stops where it should. What reads is then judged as a post would.

#include "model/packed_fields.h"
#include "model/sync_record.h"
#include "sync/patch_check.h"
#include "sync/record_text.h"
#include "util/json.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// Texts alike as Qt reads them (what is no UTF-8 is written as the replacement character).
bool sameText(std::string_view a, std::string_view b) { return toQString(a) == toQString(b); }

bool validUtf8(std::string_view text) { return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8(); }

bool validUtf8(const Json& value)
{
    if (const auto* text = value.if_string()) return validUtf8(std::string_view(*text));
    if (const auto* list = value.if_array())
        return std::all_of(list->begin(), list->end(), [](const Json& item) { return validUtf8(item); });
    if (const auto* map = value.if_object())
        return std::all_of(map->begin(), map->end(),
                           [](const auto& member) { return validUtf8(std::string_view(member.key())) && validUtf8(member.value()); });
    return true;
}

bool validUtf8(const SyncRecord& record)
{
    return std::all_of(record.fields().begin(), record.fields().end(), [](const auto& entry) { return validUtf8(entry.value.v); });
}

bool unwritable(const Json& v) { return v.is_double() && !std::isfinite(v.get_double()); }

// Values alike, texts as Qt reads them, reals within a few units of their last place (the JSON
// library of this platform reads some reals back one unit off what it wrote), and reals that
// JSON has no form for as themselves or as the null they are written as.
bool sameValue(const Json& a, const Json& b)
{
    if (a.is_string() && b.is_string()) return sameText(a.get_string(), b.get_string());
    if (unwritable(a) || unwritable(b)) return (unwritable(a) || a.is_null()) && (unwritable(b) || b.is_null());
    if (a.is_double() && b.is_double()) {
        const double x = a.get_double(), y = b.get_double();
        return x == y || std::fabs(x - y) <= 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(x), std::fabs(y));
    }
    // A whole number written unsigned may read back signed: the same number.
    if (a.kind() != b.kind()) return a.is_number() && b.is_number() && a == b;
    if (const auto* list = a.if_array()) {
        const auto& other = b.get_array();
        if (list->size() != other.size()) return false;
        for (std::size_t i = 0; i < list->size(); ++i)
            if (!sameValue((*list)[i], other[i])) return false;
        return true;
    }
    if (const auto* map = a.if_object()) {
        const auto& other = b.get_object();
        if (map->size() != other.size()) return false;
        auto it = other.begin();
        for (const auto& member : *map) {
            if (!sameText(member.key(), it->key()) || !sameValue(member.value(), it->value())) return false;
            ++it;
        }
        return true;
    }
    return a == b;
}

bool sameRecord(const SyncRecord& a, const SyncRecord& b)
{
    if (a.id != b.id || a.type != b.type || a.seq != b.seq || a.fields().size() != b.fields().size()) return false;
    auto it = b.fields().begin();
    for (const auto& entry : a.fields()) {
        if (entry.key.text() != it->key.text() || entry.value.t.text() != it->value.t.text()
            || std::optional<QString>(entry.value.b) != std::optional<QString>(it->value.b) || !sameValue(entry.value.v, it->value.v))
            return false;
        ++it;
    }
    return true;
}

// A record that the store would accept: its fields pack to bytes that pass the check and read
// back as the same record, and its text reads back as it.
void checkRecord(const SyncRecord& record)
{
    const QByteArray packed = record.packedFields();
    if (!PackedFields::check(toStdView(packed))) __builtin_trap();
    const SyncRecord unpacked = SyncRecord::fromPacked(record.id, record.type, record.seq, toStdView(packed));
    if (unpacked.packedFields() != packed) __builtin_trap();
    // Texts that are no UTF-8 are written as Qt reads them, and the keys of a map that then read
    // alike as one: such a record's text reads back as itself from the first reading on.
    const SyncRecord back = SyncRecord::fromText(toStdView(RecordText::encode(record)));
    if (!sameRecord(back, record)
        && !(!validUtf8(record) && sameRecord(SyncRecord::fromText(toStdView(RecordText::encode(back))), back)))
        __builtin_trap();
    (void)PatchCheck::postedProblem(record);
}

void readText(std::string_view row)
{
    bool readFirst = false;
    QByteArray first;
    for (int round = 0; round < 2; ++round) {
        try {
            const SyncRecord record = SyncRecord::fromText(row);
            const QByteArray text = RecordText::encode(record);
            if (round == 1 && (!readFirst || text != first)) __builtin_trap();
            readFirst = true;
            first = text;
            if (round == 0) {
                // The ordinary reading of the same text gives the same record.
                if (!sameRecord(SyncRecord::fromJson(JsonText::parse(row)), record)) __builtin_trap();
                checkRecord(record);
            }
        } catch (const RecordFormatError&) {
            if (round == 1 && readFirst) __builtin_trap();
        }
    }
}

void readPacked(std::string_view row)
{
    FieldStamp latest;
    if (!PackedFields::check(row, &latest)) return;
    const FieldMap fields = PackedFields::decode(row);
    // Texts that are no UTF-8 read as Qt reads them, and two authors that then read alike become
    // one: from the second packing on, the form stays as it is.
    const QByteArray again = PackedFields::encode(fields);
    const QByteArray settled = PackedFields::encode(PackedFields::decode(toStdView(again)));
    if (!PackedFields::check(toStdView(again)) || !PackedFields::check(toStdView(settled))
        || PackedFields::encode(PackedFields::decode(toStdView(settled))) != settled)
        __builtin_trap();
    // A reader of one field takes exactly the fields with that key, the first first.
    if (!fields.empty()) {
        const InternedKey key = fields.begin()->key;
        const auto taken = PackedFields::fieldsOf(row, [&key](std::string_view k) { return InternedKey::fromUtf8(k) == key; }, 1);
        if (taken.size() != 1) __builtin_trap();
    }
    const SyncRecord record = SyncRecord::fromPacked(QStringLiteral("r-1"), QStringLiteral("duty"), 1, row);
    if (record.fields().size() != fields.size()) __builtin_trap();
    checkRecord(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view row(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) readPacked(row);
    else readText(row);
    return 0;
}
