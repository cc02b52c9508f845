/*
 * Gives typed access to a record's fields, merges copies of a record by field stamp, and converts
 * records to and from JSON. Most readers go through operator[], which yields a shared null for an
 * absent field, so they need no separate case for it. JSON comes in through decodeHead, after
 * which the fields are either decoded one by one or encoded into packed bytes. Merging changes a
 * record in place and reports the keys it took over, so a caller can tell what is new.
 */
#include "model/sync_record.h"

#include "model/packed_fields.h"
#include "model/value_memory.h"
#include "util/string_pool.h"

#include <type_traits>

namespace {

const Json& nullJson()
{
    // A static, because callers hand out references to it that must stay valid after the call.
    static const Json value;
    return value;
}

[[noreturn]] void fail(const QString& id, const std::string& what)
{
    // A null id means that the id itself could not be read, so the message goes without it.
    // Callers rely on this function not returning: they use the checked pointer right after it.
    if (id.isNull()) throw RecordFormatError("Record: " + what);
    throw RecordFormatError("Record \"" + id.toStdString() + "\": " + what);
}

// A record of the JSON form's id, type and seq, without fields.
SyncRecord decodeHead(const JsonObject& object, StringPool* pool)
{
    SyncRecord record;
    const auto* id = object.if_contains("id");
    if (!id || !id->is_string()) fail({}, "\"id\" must be a text");
    // The id is read before anything else so that every later error can name the record.
    record.id = toQString(id->get_string());
    const auto* type = object.if_contains("type");
    if (!type || !type->is_string()) fail(record.id, "\"type\" must be a text");
    record.type = pool ? pool->get(type->get_string()) : toQString(type->get_string());
    // A missing or null sequence leaves the default 0, which is also how toJson writes a record
    // not yet numbered: without "seq".
    if (const auto* seq = object.if_contains("seq"); seq && !seq->is_null()) {
        const auto n = Numbers::fromJson(*seq);
        if (!n) fail(record.id, "\"seq\" must be a number");
        record.seq = n->toInt();
    }
    return record;
}

} // namespace

SyncRecord SyncRecord::fromPacked(QString id, QString type, qint64 seq, std::string_view packed)
{
    SyncRecord record(std::move(id), std::move(type), seq);
    record.fields_ = FieldMap::fromPacked(packed);
    return record;
}

SyncRecord SyncRecord::fromBorrowedPacked(QString id, QString type, qint64 seq, std::string_view packed)
{
    SyncRecord record(std::move(id), std::move(type), seq);
    record.fields_ = FieldMap::fromBorrowedPacked(packed);
    return record;
}

const Json& SyncRecord::operator[](FieldKey key) const
{
    // The reference points into this record or at the shared null. Do not keep it across a change
    // to the fields.
    const FieldValue* f = fields_.find(key);
    return f ? f->v : nullJson();
}

bool SyncRecord::has(FieldKey key) const
{
    const FieldValue* f = fields_.find(key);
    return f && !f->v.is_null();
}

std::optional<QString> SyncRecord::str(FieldKey key) const { return textOf((*this)[key]); }

std::optional<Number> SyncRecord::number(FieldKey key) const
{
    const Json& value = (*this)[key];
    // A text is parsed here for real() and whole() too: "7,9" gives 7.9 to the one and 7 to the
    // other.
    if (const auto* text = value.if_string()) return Numbers::parse(toQString(*text));
    return Numbers::fromJson(value);
}

std::optional<double> SyncRecord::real(FieldKey key) const
{
    if (const auto n = number(key)) return n->toDouble();
    return std::nullopt;
}

std::optional<qint64> SyncRecord::whole(FieldKey key) const
{
    if (const auto n = number(key)) return n->toInt();
    return std::nullopt;
}

bool SyncRecord::flag(FieldKey key) const
{
    const Json& value = (*this)[key];
    // The text "true" and the number 1 both read as false.
    return value.is_bool() && value.get_bool();
}

const JsonArray& SyncRecord::list(FieldKey key) const
{
    static const JsonArray empty;
    const auto* array = (*this)[key].if_array();
    return array ? *array : empty;
}

QStringList SyncRecord::strings(FieldKey key) const
{
    QStringList out;
    for (const Json& item : list(key))
        if (const auto* s = item.if_string()) out.append(toQString(*s));
    return out;
}

const JsonObject& SyncRecord::map(FieldKey key) const
{
    static const JsonObject empty;
    const auto* object = (*this)[key].if_object();
    return object ? *object : empty;
}

JsonObject SyncRecord::withPrefix(FieldKey prefix) const
{
    JsonObject out;
    for (const auto& entry : fields_) {
        if (entry.value.v.is_null() || !prefix.isPrefixOf(entry.key)) continue;
        // The array owns the bytes that the view on the next line points to. With the prefix "a_",
        // the key "a_b" is stored as "b".
        const QByteArray rest = QStringView(entry.key.text()).mid(prefix.size()).toUtf8();
        out[toStdView(rest)] = entry.value.v;
    }
    return out;
}

JsonObject SyncRecord::values() const
{
    JsonObject out;
    out.reserve(fields_.size());
    for (const auto& entry : fields_) {
        if (entry.value.v.is_null()) continue;
        out[toStdView(entry.key.toUtf8())] = entry.value.v;
    }
    return out;
}

const FieldStamp* SyncRecord::latestStamp() const
{
    const FieldStamp* best = nullptr;
    // Cleared fields count as well, so clearing a field can move the latest stamp on. The result
    // points into this record and lasts only until its fields change.
    for (const FieldValue& value : fields_.values())
        if (!best || *best < value.t) best = &value.t;
    return best;
}

QString SyncRecord::lastStamp() const
{
    const FieldStamp* best = latestStamp();
    return best ? best->text() : QString();
}

QStringList SyncRecord::mergeFrom(const SyncRecord& other)
{
    QStringList changed;
    for (const auto& entry : other.fields_) {
        FieldValue* local = fields_.find(entry.key);
        // Only a strictly larger stamp wins, so merging the same record a second time changes
        // nothing and returns an empty list.
        if (local && !(local->t < entry.value.t)) continue;
        if (local) *local = entry.value;
        else fields_.appendNew(entry.key, entry.value);
        changed.append(entry.key);
    }
    if (other.seq > seq) seq = other.seq;
    if (type.isEmpty()) type = other.type;
    return changed;
}

QStringList SyncRecord::mergeFrom(SyncRecord&& other)
{
    QStringList changed;
    if (other.seq > seq) seq = other.seq;
    if (type.isEmpty()) type = std::move(other.type);
    // The fields are taken out of the other record, which is spent afterwards.
    for (auto& entry : other.fields_.release()) {
        FieldValue* local = fields_.find(entry.key);
        if (local && !(local->t < entry.value.t)) continue;
        // The key is noted before the entry is moved, since appending a new field takes the key
        // along.
        changed.append(entry.key);
        if (local) *local = std::move(entry.value);
        else fields_.appendNew(std::move(entry.key), std::move(entry.value));
    }
    return changed;
}

QStringList SyncRecord::mergeFromServer(SyncRecord&& server, bool* reordered)
{
    QStringList changed;
    if (server.seq > seq) seq = server.seq;
    if (type.isEmpty()) type = std::move(server.type);
    // Mostly the server sends back what this copy holds (its own changes, numbered): the same
    // keys in the same order, no stamp newer. Then nothing moves.
    if (server.fields_.size() == fields_.size()) {
        // Keys are compared by their interned id, not by text. A local stamp that is newer also
        // counts as the same: the local field would win and keep its place anyway. The sequence
        // and type have already been taken over above.
        bool same = true;
        for (std::size_t i = 0; same && i < fields_.size(); ++i) {
            const FieldMap::EntryRef mine = fields_.at(i);
            const FieldMap::EntryRef theirs = server.fields_.at(i);
            same = mine.key.id() == theirs.key.id() && !(mine.value.t < theirs.value.t);
        }
        if (same) {
            if (reordered) *reordered = false;
            return changed;
        }
    }
    // The result is built aside because fields come from both records and the server's order
    // leads.
    FieldMap ordered;
    ordered.reserve(fields_.size() + server.fields_.size());
    for (auto& entry : server.fields_.release()) {
        FieldValue* local = fields_.find(entry.key);
        if (local && !(local->t < entry.value.t)) {
            // The local field wins but takes the server's place. Only its value is moved out: the
            // key stays in fields_, where the order check below still needs it, and the last loop
            // skips it because ordered already holds it.
            ordered.appendNew(std::move(entry.key), std::move(*local));
            continue;
        }
        changed.append(entry.key);
        ordered.appendNew(std::move(entry.key), std::move(entry.value));
    }
    // The order a plain merge would leave: this copy's keys, then the new ones appended.
    QStringList plain;
    // This must run before fields_ is released. With local keys a, b and server keys b, c, the
    // plain order is a, b, c, while the merged order becomes b, c, a, so reordered is true.
    if (reordered) {
        plain.reserve(static_cast<qsizetype>(ordered.size() + fields_.size()));
        for (const auto& entry : fields_) plain << entry.key;
        for (const auto& entry : ordered)
            if (!fields_.contains(entry.key)) plain << entry.key;
    }
    for (auto& entry : fields_.release())
        if (!ordered.contains(entry.key)) ordered.appendNew(std::move(entry.key), std::move(entry.value));
    if (reordered) {
        *reordered = false;
        // Both orders hold the same keys by now, so comparing them place by place is enough.
        qsizetype i = 0;
        for (const auto& entry : ordered)
            if (plain.value(i++) != entry.key) {
                *reordered = true;
                break;
            }
    }
    fields_ = std::move(ordered);
    return changed;
}

template <typename Source>
SyncRecord SyncRecord::decode(Source&& json, StringPool* pool)
{
    // Constness decides whether values may be moved out of the source. Both fromJson overloads
    // pass a named variable, an lvalue, so the value category could not tell them apart.
    constexpr bool moving = !std::is_const_v<std::remove_reference_t<Source>>;
    auto* object = json.if_object();
    if (!object) fail({}, "must be a JSON object");

    SyncRecord record = decodeHead(*object, pool);

    auto* fields = object->if_contains("f");
    if (!fields || fields->is_null()) return record;
    auto* fieldObject = fields->if_object();
    if (!fieldObject) fail(record.id, "\"f\" must be an object");
    record.fields_.reserve(fieldObject->size());
    // Fields written together share their stamp and mostly their author: read each once.
    std::string_view previousStamp;
    FieldStamp previousStampValue;
    bool havePreviousStamp = false;
    std::string_view previousAuthor;
    FieldAuthor previousAuthorValue;
    for (auto& member : *fieldObject) {
        const std::string_view key = member.key();
        auto* body = member.value().if_object();
        if (!body) fail(record.id, "field \"" + std::string(key) + "\" must be an object");

        FieldValue value;
        // A field without "v" is still stored, with its stamp and author.
        if (auto* v = body->if_contains("v")) {
            if constexpr (moving) ValueMemory::place(value.v, std::move(*v));
            else ValueMemory::place(value.v, Json(*v, ValueMemory::storage()));
        }
        if (const auto* t = body->if_contains("t"); t && !t->is_null()) {
            if (!t->is_string()) fail(record.id, "field \"" + std::string(key) + "\": \"t\" must be a text");
            const std::string_view stamp = t->get_string();
            // The flag is needed because an empty first stamp would equal the empty initial view
            // and pass as already read. The views point into the source's own texts, which stay in
            // place: only "v" is ever moved out.
            if (!havePreviousStamp || stamp != previousStamp) {
                previousStamp = stamp;
                previousStampValue = FieldStamp(stamp);
                havePreviousStamp = true;
            }
            value.t = previousStampValue;
        }
        if (const auto* b = body->if_contains("b"); b && !b->is_null()) {
            if (!b->is_string())
                fail(record.id, "field \"" + std::string(key) + "\": \"b\" must be a text or null");
            const std::string_view author = b->get_string();
            if (!previousAuthorValue || author != previousAuthor) {
                previousAuthor = author;
                previousAuthorValue = FieldAuthor::fromUtf8(author);
            }
            value.b = previousAuthorValue;
        }
        // A JSON object holds each key once, so appending cannot create a duplicate field.
        record.fields_.appendNew(InternedKey::fromUtf8(key), std::move(value));
    }
    return record;
}

SyncRecord SyncRecord::fromJson(const Json& json, StringPool* pool) { return decode(json, pool); }

SyncRecord SyncRecord::fromJson(Json&& json, StringPool* pool) { return decode(json, pool); }

// Encodes the fields into packed bytes instead of building them one by one. The head is decoded by
// the same function as for fromJson, so errors in id, type or seq read alike.
SyncRecord PackedFields::recordFromJson(const Json& json, StringPool* pool, bool fixedStampsOnly)
{
    const auto* object = json.if_object();
    if (!object) fail({}, "must be a JSON object");
    const SyncRecord head = decodeHead(*object, pool);
    const auto* fields = object->if_contains("f");
    if (!fields || fields->is_null()) return head;
    const auto* fieldObject = fields->if_object();
    if (!fieldObject) fail(head.id, "\"f\" must be an object");
    if (fieldObject->empty()) return head;
    std::string error;
    // The buffer is reused by the next call on this thread, so the record must be made with
    // fromPacked. fromBorrowedPacked would go on reading bytes that are overwritten.
    thread_local std::string packed;
    if (!encodeJson(*fieldObject, packed, error, fixedStampsOnly)) fail(head.id, error);
    return SyncRecord::fromPacked(head.id, head.type, head.seq, packed);
}

void* SyncRecord::operator new(std::size_t bytes) { return ValueMemory::allocate(bytes); }

// The size must be the one given to operator new, since the blocks carry no header to read it
// from.
void SyncRecord::operator delete(void* record, std::size_t bytes) noexcept { ValueMemory::deallocate(record, bytes); }

Json SyncRecord::toJson() const
{
    JsonObject out;
    out.reserve(4);
    out["id"] = toJsonString(id);
    out["type"] = toJsonString(type);
    if (seq != 0) out["seq"] = seq;
    JsonObject f;
    f.reserve(fields_.size());
    for (const auto& entry : fields_) {
        JsonObject body;
        body.reserve(3);
        // A null value is written too, so that a cleared field travels with its stamp and can win
        // a merge elsewhere.
        body["v"] = entry.value.v;
        const QByteArray stamp = entry.value.t.toUtf8();
        body["t"] = JsonString(std::string_view(stamp.constData(), static_cast<std::size_t>(stamp.size())));
        if (entry.value.b) body["b"] = toJsonString(*entry.value.b);
        f[toStdView(entry.key.toUtf8())] = std::move(body);
    }
    out["f"] = std::move(f);
    return out;
}

std::optional<QString> textOf(const Json& value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return std::nullopt;
    case boost::json::kind::string:
        return toQString(value.get_string());
    case boost::json::kind::bool_:
        // str() therefore gives "true" for a boolean, although flag() does not accept that text in
        // return.
        return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
        return Numbers::fromJson(value)->toText();
    default:
        // Lists and maps end here: a list of 1 and 2 gives the text [1,2].
        return toQString(JsonText::serializeStd(value));
    }
}
