/*
 * Packs a record's fields into one compact byte string and reads them back. The bytes start with a
 * version, a table of stamp nodes and a table of authors; the fields follow and name their node
 * and author by place in those tables. Two writers, from a FieldMap and from JSON, share
 * PackWriter and produce the same layout. check is the strict reader that tests every length,
 * count and place; decode and fieldsOf ignore most read results and index the tables directly, so
 * bytes have to pass check before they reach them.
 */
#include "model/packed_fields.h"

#include "model/hlc.h"
#include "model/value_memory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace PackedFields {

namespace {

// The first byte written; readTables refuses bytes that begin with any other value, so a change of
// layout needs a new number.
constexpr char kVersion = 1;
// Lists and maps inside a value nest at most this deep; JSON read the ordinary way stops at 32.
constexpr int kMaxDepth = 64;

// These numbers are part of the written bytes. Renumbering one would make bytes already written
// read as something else.
enum StampTag : unsigned char { stampNone = 0, stampSame = 1, stampPacked = 2, stampText = 3 };
enum ValueTag : unsigned char {
    valueNull = 0,
    valueFalse = 1,
    valueTrue = 2,
    valueInt = 3,
    valueUint = 4,
    valueReal = 5,
    valueText = 6,
    valueList = 7,
    valueMap = 8,
    // The same with the byte length of what follows the length: a reader of other fields
    // steps over it at once (a flight's track is thousands of values).
    valueSizedList = 9,
    // The writer uses the sized forms just for a field's own value. Lists and maps nested inside
    // it are written plain, though the reader takes both forms at any level.
    valueSizedMap = 10,
};
// A field's list or map of at least this many bytes is written with its length.
constexpr std::size_t kSizedFrom = 128;

// --- Writing ------------------------------------------------------------------------------

// n in unsigned LEB128 into buffer (ten bytes at most); the bytes used.
int leb128(std::uint64_t n, char* buffer)
{
    // Seven bits go out per byte, lowest first, and the high bit says that more follow. 300
    // becomes 0xAC 0x02: the low seven bits 0x2C with the high bit set, then the remaining 2. The
    // do loop makes 0 take one byte instead of none.
    int used = 0;
    do {
        const auto low = static_cast<unsigned char>(n & 0x7f);
        n >>= 7;
        buffer[used++] = static_cast<char>(n ? (low | 0x80) : low);
    } while (n);
    return used;
}

// Writes into a std::string: its appends are inlined, where QByteArray's small appends each go
// through a general insert (most of encoding a large answer's records).
class PackWriter
{
public:
    explicit PackWriter(std::string& out) : out_(out) {}

    void byte(unsigned char b) { out_.push_back(static_cast<char>(b)); }
    void number(std::uint64_t n)
    {
        // 64 bits in groups of seven need ten bytes, the most leb128 writes.
        char buffer[10];
        out_.append(buffer, static_cast<std::size_t>(leb128(n, buffer)));
    }
    void text(std::string_view utf8)
    {
        number(utf8.size());
        out_.append(utf8);
    }
    void text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        text(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    // The table of the stamps' node texts, which are Latin-1.
    void nodes(const std::vector<const QString*>& list)
    {
        number(list.size());
        for (const QString* node : list) {
            const QByteArray latin1 = node->toLatin1();
            text(std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
        }
    }

    void value(const Json& v)
    {
        switch (v.kind()) {
        case boost::json::kind::null: byte(valueNull); break;
        case boost::json::kind::bool_: byte(v.get_bool() ? valueTrue : valueFalse); break;
        case boost::json::kind::int64: {
            const std::int64_t i = v.get_int64();
            byte(valueInt);
            // Zigzag order keeps numbers near zero short whatever their sign: 0, -1, 1, -2 are
            // written as 0, 1, 2, 3. Without it a small negative number would have its top bits
            // set and take ten bytes.
            number((static_cast<std::uint64_t>(i) << 1) ^ static_cast<std::uint64_t>(i >> 63));
            break;
        }
        case boost::json::kind::uint64:
            byte(valueUint);
            number(v.get_uint64());
            break;
        case boost::json::kind::double_: {
            byte(valueReal);
            std::uint64_t bits = std::bit_cast<std::uint64_t>(v.get_double());
            char le[8];
            for (char& b : le) {
                // Lowest byte first by shifting, so the bytes don't depend on the byte order of
                // the machine.
                b = static_cast<char>(bits & 0xff);
                bits >>= 8;
            }
            out_.append(le, 8);
            break;
        }
        case boost::json::kind::string:
            byte(valueText);
            text(std::string_view(v.get_string()));
            break;
        case boost::json::kind::array:
            byte(valueList);
            number(v.get_array().size());
            for (const Json& item : v.get_array()) value(item);
            break;
        case boost::json::kind::object:
            byte(valueMap);
            number(v.get_object().size());
            for (const auto& member : v.get_object()) {
                text(std::string_view(member.key()));
                value(member.value());
            }
            break;
        }
    }
    // A field's value: a large list or map goes with its length.
    void fieldValue(const Json& v)
    {
        // The place of the tag byte, remembered because the size of the value is known only after
        // it has been written.
        const std::size_t at = out_.size();
        value(v);
        // The tag isn't counted: the length covers the item count and the items, which is what a
        // reader has left after the tag and the length.
        const std::size_t body = out_.size() - at - 1;
        if (body < kSizedFrom || (!v.is_array() && !v.is_object())) return;
        // The plain tag is replaced and the length slipped in behind it, moving the body along. A
        // list with a body of 300 bytes ends up as tag 9, 0xAC 0x02, then the 300 bytes unchanged.
        out_[at] = static_cast<char>(v.is_array() ? valueSizedList : valueSizedMap);
        char length[10];
        out_.insert(at + 1, length, static_cast<std::size_t>(leb128(body, length)));
    }

private:
    std::string& out_;
};

// The UTF-8 of keys by their number, kept per thread: a store writes the same few keys again
// and again.
const std::string& keyUtf8(const InternedKey& key)
{
    // Indexed by the key's number. The returned reference points into this vector, so it holds
    // only until a later call on the same thread makes the vector grow; the caller copies the text
    // out at once.
    thread_local std::vector<std::string> byId;
    thread_local std::vector<bool> known;
    const std::uint32_t id = key.id();
    if (id >= byId.size()) {
        // Grows by 64 places beyond the number asked for, so that a run of new keys doesn't resize
        // the table one by one.
        byId.resize(id + 64);
        known.resize(id + 64);
    }
    // A flag of its own, because an empty string in byId could also be the text of a key.
    if (!known[id]) {
        byId[id] = key.text().toStdString();
        known[id] = true;
    }
    return byId[id];
}

// Where text is found in a short list of distinct texts held by the shared tables; the texts
// there never move, so their addresses tell them apart.
std::size_t placeOf(std::vector<const QString*>& list, const QString* text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return i;
    list.push_back(text);
    return list.size() - 1;
}

// Compared by content, unlike the overload above: these views point into the JSON being encoded,
// where the same author stands at a different address in each field. The views are stored as they
// are, so that JSON has to outlive the list.
std::size_t placeOf(std::vector<std::string_view>& list, std::string_view text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return i;
    list.push_back(text);
    return list.size() - 1;
}

// --- Reading ------------------------------------------------------------------------------

class PackReader
{
public:
    explicit PackReader(std::string_view bytes)
        : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size())
    {
    }

    bool atEnd() const { return at_ == end_; }
    bool byte(unsigned char& b)
    {
        if (at_ == end_) return false;
        // The reader moves on even if the caller has no use for the byte; there is no way back to
        // an earlier place.
        b = *at_++;
        return true;
    }
    bool number(std::uint64_t& n)
    {
        // Most counts, lengths and places fit one byte.
        if (at_ != end_ && *at_ < 0x80) {
            n = *at_++;
            return true;
        }
        n = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == end_) return false;
            const unsigned char b = *at_++;
            n |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            // The tenth byte is read at shift 63, where just one bit is left, so it may be 0 or 1;
            // anything more would be lost past 64 bits. If its continuation bit is set, the loop
            // runs out and the number is refused.
            if (!(b & 0x80)) return shift < 63 || b <= 1;
        }
        return false;
    }
    bool text(std::string_view& out)
    {
        std::uint64_t size = 0;
        // The size is compared with the bytes left before the pointer moves, as an unsigned 64-bit
        // value, so a huge size can't wrap around. The view handed out points into the input and
        // is valid as long as the input is.
        if (!number(size) || size > static_cast<std::uint64_t>(end_ - at_)) return false;
        out = std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(size));
        at_ += size;
        return true;
    }
    bool real(double& d)
    {
        if (end_ - at_ < 8) return false;
        std::uint64_t bits = 0;
        // Starts with the last byte, the highest one, so that each shift makes room for the next
        // lower: the reverse of how the writer laid them out.
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | at_[i];
        at_ += 8;
        d = std::bit_cast<double>(bits);
        return true;
    }
    // A count of things that each take at least one byte: never more than the bytes left.
    bool count(std::uint64_t& n) { return number(n) && n <= static_cast<std::uint64_t>(end_ - at_); }
    bool skip(std::uint64_t n)
    {
        if (n > static_cast<std::uint64_t>(end_ - at_)) return false;
        at_ += n;
        return true;
    }
    // A list's or map's element: numbers, reals and short texts are stepped over here, without
    // a call of their own.
    bool skipElement(int depth)
    {
        if (end_ - at_ >= 2) {
            const unsigned char tag = at_[0];
            // Nine bytes are the tag and the eight of the double.
            if (tag == valueReal && end_ - at_ >= 9) {
                at_ += 9;
                return true;
            }
            // With the high bit clear the number ends in this byte, making two bytes with the tag.
            // Longer numbers take the general way below.
            if ((tag == valueInt || tag == valueUint) && at_[1] < 0x80) {
                at_ += 2;
                return true;
            }
            // The two bytes taken off are the tag and the one-byte length; what remains has to
            // hold the text itself.
            if (tag == valueText && at_[1] < 0x80 && at_[1] <= end_ - at_ - 2) {
                at_ += 2 + at_[1];
                return true;
            }
        }
        // A shortcut that doesn't apply is no error yet. Truncated or unknown elements arrive here
        // too, and skipValue is what refuses them.
        return skipValue(depth);
    }

    // Steps over a value of bytes that passed check: one with its length at once.
    void stepOver()
    {
        if (at_ != end_ && (*at_ == valueSizedList || *at_ == valueSizedMap)) {
            ++at_;
            std::uint64_t size = 0;
            if (number(size) && skip(size)) return;
            // No result is returned, so a length that doesn't read moves to the end, where every
            // further read fails instead of starting in the middle of a value.
            at_ = end_;
            return;
        }
        skipValue(0);
    }

    // Walks one value without keeping it, as strictly as reading it would.
    bool skipValue(int depth)
    {
        unsigned char tag = 0;
        if (!byte(tag)) return false;
        std::uint64_t n = 0;
        switch (tag) {
        case valueSizedList:
        case valueSizedMap: {
            // What the length covers must be the list or map, whole and no more.
            std::uint64_t size = 0;
            if (!number(size) || size > static_cast<std::uint64_t>(end_ - at_)) return false;
            const unsigned char* const end = at_ + size;
            // A reader over just the covered bytes, so that no item inside can run past the stated
            // length. atEnd then demands that the items fill it completely. stepOver jumps by the
            // length while readValue goes by the items, and both have to end at the same place.
            PackReader inner(std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(size)));
            if (!inner.skipItems(tag == valueSizedList, depth) || !inner.atEnd()) return false;
            at_ = end;
            return true;
        }
        case valueNull:
        case valueFalse:
        case valueTrue: return true;
        case valueInt:
        case valueUint: return number(n);
        case valueReal: return skip(8);
        case valueText: return number(n) && skip(n);
        case valueList: return skipItems(true, depth);
        case valueMap: return skipItems(false, depth);
        default: return false;
        }
    }
    // A list's or map's count and items.
    bool skipItems(bool list, int depth)
    {
        std::uint64_t n = 0;
        // The outermost list or map is at depth 0, so 64 levels pass and a 65th is refused, which
        // bounds the recursion here and later in readValue. The count is held against the bytes
        // left, so a few bytes can't claim billions of items.
        if (depth >= kMaxDepth || !count(n)) return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t size = 0;
            // Map members have a key before the value, written as length and bytes.
            if (!list && (!number(size) || !skip(size))) return false;
            if (!skipElement(depth + 1)) return false;
        }
        return true;
    }

    // One value of bytes that passed check, in the store's value memory.
    Json readValue(const boost::json::storage_ptr& storage)
    {
        unsigned char tag = 0;
        byte(tag);
        std::uint64_t n = 0;
        std::string_view text;
        switch (tag) {
        case valueFalse: return Json(false, storage);
        case valueTrue: return Json(true, storage);
        case valueInt:
            number(n);
            // Undoes the zigzag: the lowest bit gives a mask of all zeros or all ones. 3 gives 1
            // with every bit flipped, which is -2; 4 gives 2 unchanged.
            return Json(static_cast<std::int64_t>((n >> 1) ^ (~(n & 1) + 1)), storage);
        case valueUint:
            number(n);
            return Json(n, storage);
        case valueReal: {
            double d = 0;
            real(d);
            return Json(d, storage);
        }
        case valueText:
            this->text(text);
            return Json(boost::json::string_view(text.data(), text.size()), storage);
        case valueSizedList:
            // The byte length serves only those who skip; it is read to get past it, and the item
            // count then overwrites n.
            number(n);
            [[fallthrough]];
        case valueList: {
            number(n);
            JsonArray list(storage);
            // Reserving by a count from the bytes relies on check having held it against the bytes
            // present.
            list.reserve(static_cast<std::size_t>(n));
            for (std::uint64_t i = 0; i < n; ++i) list.push_back(readValue(storage));
            return Json(std::move(list));
        }
        case valueSizedMap:
            number(n);
            [[fallthrough]];
        case valueMap: {
            number(n);
            JsonObject map(storage);
            map.reserve(static_cast<std::size_t>(n));
            for (std::uint64_t i = 0; i < n; ++i) {
                this->text(text);
                Json member = readValue(storage);
                // Should a key repeat within a map, the later member wins.
                map.insert_or_assign(boost::json::string_view(text.data(), text.size()), std::move(member));
            }
            return Json(std::move(map));
        }
        // valueNull ends here.
        default: return Json(nullptr, storage);
        }
    }

private:
    const unsigned char* at_;
    const unsigned char* end_;
};

bool isNodeText(std::string_view node)
{
    // Node texts are 1 to 32 digits and lower-case letters. Any other text makes readTables refuse
    // the whole record before a stamp is built from it.
    if (node.empty() || node.size() > 32) return false;
    for (const char c : node)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// The node and author lists at the head of the bytes.
template <typename OnNode, typename OnAuthor>
bool readTables(PackReader& in, std::uint64_t& nodes, std::uint64_t& authors, OnNode onNode, OnAuthor onAuthor)
{
    unsigned char version = 0;
    // The count is tested before the loop, so the callers' tables can't grow beyond what the bytes
    // could hold.
    if (!in.byte(version) || version != kVersion || !in.count(nodes)) return false;
    std::string_view text;
    for (std::uint64_t i = 0; i < nodes; ++i) {
        if (!in.text(text) || !isNodeText(text)) return false;
        // The callback gets a view into the input; the caller decides whether to keep the view or
        // make a stamp or author of it.
        onNode(text);
    }
    if (!in.count(authors)) return false;
    for (std::uint64_t i = 0; i < authors; ++i) {
        if (!in.text(text)) return false;
        onAuthor(text);
    }
    return true;
}

} // namespace

// Goes over the fields twice: the tables stand before the fields in the bytes, so the first pass
// collects nodes and authors and notes each field's places, and the second writes. Both passes use
// the same order, which is what ties nodeAt[i] and authorAt[i] to their field.
QByteArray encode(const FieldMap& fields)
{
    std::vector<const QString*> nodes;
    std::vector<const QString*> authors;
    std::vector<std::uint32_t> nodeAt(fields.size(), 0);
    std::vector<std::uint32_t> authorAt(fields.size(), 0);
    std::size_t i = 0;
    for (const auto& entry : fields) {
        if (entry.value.t.isPacked()) nodeAt[i] = static_cast<std::uint32_t>(placeOf(nodes, &entry.value.t.node()));
        // Places are shifted by one because 0 stands for a field without an author. The first
        // author in the table is written as 1.
        if (entry.value.b) authorAt[i] = static_cast<std::uint32_t>(placeOf(authors, &*entry.value.b) + 1);
        ++i;
    }
    // Kept per thread so that its memory is used again by the next record; the result is copied
    // out at the end.
    thread_local std::string out;
    out.clear();
    PackWriter w(out);
    w.byte(kVersion);
    w.nodes(nodes);
    w.number(authors.size());
    for (const QString* author : authors) w.text(*author);
    w.number(fields.size());
    const FieldStamp* previous = nullptr;
    i = 0;
    for (const auto& entry : fields) {
        w.text(keyUtf8(entry.key));
        const FieldStamp& stamp = entry.value.t;
        // Fields changed together carry equal stamps, and each after the first then costs a single
        // byte. The first field has no previous one and can't get this tag, which check insists
        // on.
        if (previous && *previous == stamp) {
            w.byte(stampSame);
        } else if (stamp.isPacked()) {
            w.byte(stampPacked);
            w.number(stamp.packedWord());
            w.number(nodeAt[i]);
        } else if (stamp.isEmpty()) {
            w.byte(stampNone);
        } else {
            w.byte(stampText);
            w.text(stamp.text());
        }
        // Points into the map being encoded, which doesn't change during the loop.
        previous = &stamp;
        w.number(authorAt[i]);
        w.fieldValue(entry.value.v);
        ++i;
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// Writes the same layout straight from JSON, where each member is an object with a stamp "t", an
// author "b" and a value "v". On a wrong type it returns false with the reason in error and leaves
// out as it was, since out is touched only after the last field. With fixedStampsOnly, fields
// whose stamp is neither packed nor canonical are left out without an error.
bool encodeJson(const JsonObject& fields, std::string& out, std::string& error, bool fixedStampsOnly)
{
    const auto fail = [&error](std::string_view key, const char* what) {
        error = "field \"" + std::string(key) + "\"" + what;
        return false;
    };
    // The fields go after the tables, which are known only at the end.
    thread_local std::string body;
    // These lists keep their memory between calls but not their meaning: the author views point
    // into the JSON of the last call, so they are cleared before use.
    thread_local std::vector<const QString*> nodes;
    thread_local std::vector<std::string_view> authors;
    body.clear();
    nodes.clear();
    authors.clear();
    PackWriter w(body);
    // Fields written together share their stamp and mostly their author: each read once.
    std::string_view stampAsText;
    FieldStamp stamp;
    bool stampRead = false;
    bool stampKept = true;
    std::uint32_t nodeAt = 0;
    std::string_view authorText;
    std::size_t authorAt = 0;
    // The stamp of the field written before, for "the previous field's".
    const FieldStamp* previous = nullptr;
    FieldStamp previousStamp;
    std::size_t count = 0;
    for (const auto& member : fields) {
        const std::string_view key = member.key();
        const JsonObject* field = member.value().if_object();
        if (!field) return fail(key, " must be an object");
        const Json* t = field->if_contains("t");
        // A null "t" or "b" counts the same as an absent one.
        if (t && t->is_null()) t = nullptr;
        if (t && !t->is_string()) return fail(key, ": \"t\" must be a text");
        const Json* b = field->if_contains("b");
        if (b && b->is_null()) b = nullptr;
        if (b && !b->is_string()) return fail(key, ": \"b\" must be a text or null");
        const std::string_view text = t ? std::string_view(t->get_string()) : std::string_view();
        // stampAsText starts out empty, so stampRead is needed to have the first field's stamp
        // examined even when its text is empty too.
        if (!stampRead || text != stampAsText) {
            stampAsText = text;
            stamp = FieldStamp(text);
            stampRead = true;
            stampKept = !fixedStampsOnly || stamp.isPacked() || Hlc::isCanonical(stamp.text());
            // A node enters the table only for a stamp that is kept, so skipped fields leave no
            // unused entries.
            if (stampKept && stamp.isPacked()) nodeAt = static_cast<std::uint32_t>(placeOf(nodes, &stamp.node()));
        }
        // Skipping comes before anything is written, and previous isn't touched either. If the
        // fields have stamps X, a dropped one, and X again, the third is still written as the same
        // as the first, which is the field before it in the bytes.
        if (!stampKept) continue;
        w.text(key);
        if (previous && *previous == stamp) {
            w.byte(stampSame);
        } else if (stamp.isPacked()) {
            w.byte(stampPacked);
            w.number(stamp.packedWord());
            w.number(nodeAt);
        } else if (stamp.isEmpty()) {
            w.byte(stampNone);
        } else {
            w.byte(stampText);
            w.text(stampAsText);
        }
        if (!previous || !(*previous == stamp)) {
            // A copy, because stamp is overwritten when the next different text is read, and
            // previous has to go on naming the stamp last written.
            previousStamp = stamp;
            previous = &previousStamp;
        }
        if (!b) {
            w.number(0);
        } else {
            const std::string_view author = b->get_string();
            // The first test is for an empty text as the very first author: it equals the initial
            // authorText but has no place in the table yet. A run of fields by one author is
            // searched for once.
            if (authors.empty() || author != authorText) {
                authorText = author;
                authorAt = placeOf(authors, author);
            }
            w.number(authorAt + 1);
        }
        const Json* v = field->if_contains("v");
        // A field without "v" is written with a null value.
        if (v) w.fieldValue(*v);
        else w.byte(valueNull);
        // Counts the fields written, which can be fewer than the members of the object.
        ++count;
    }
    out.clear();
    PackWriter head(out);
    head.byte(kVersion);
    head.nodes(nodes);
    head.number(authors.size());
    for (const std::string_view author : authors) head.text(author);
    head.number(count);
    out.append(body);
    return true;
}

// The same with the bytes as the result; nullopt when it fails, with error set.
std::optional<QByteArray> encodeJson(const JsonObject& fields, std::string& error, bool fixedStampsOnly)
{
    std::string out;
    if (!encodeJson(fields, out, error, fixedStampsOnly)) return std::nullopt;
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// Reads the bytes from start to end without building values and returns false at the first thing
// that doesn't fit. When latest is given, it is raised to the greatest stamp found if that is
// greater, never lowered, so one variable can be carried over many records. It changes only after
// all bytes have passed.
bool check(std::string_view bytes, FieldStamp* latest)
{
    PackReader in(bytes);
    std::uint64_t nodes = 0;
    std::uint64_t authors = 0;
    thread_local std::vector<std::string_view> nodeTexts;
    // The views of the last call point into other bytes, so they go first.
    nodeTexts.clear();
    if (!readTables(in, nodes, authors, [](std::string_view node) { nodeTexts.push_back(node); }, [](std::string_view) {}))
        return false;
    std::uint64_t count = 0;
    if (!in.count(count)) return false;
    // The greatest packed stamp by word, then node text (the order of their texts); text
    // stamps are few and compared as stamps.
    bool anyPacked = false;
    std::uint64_t bestWord = 0;
    std::string_view bestNode;
    FieldStamp bestText;
    std::string_view key;
    for (std::uint64_t f = 0; f < count; ++f) {
        unsigned char tag = 0;
        std::uint64_t n = 0;
        if (!in.text(key) || !in.byte(tag)) return false;
        switch (tag) {
        case stampNone: break;
        case stampSame:
            // The first field has no stamp before it to repeat.
            if (f == 0) return false;
            break;
        case stampPacked: {
            std::uint64_t word = 0;
            // Places start at 0, so a place equal to the number of nodes is already outside.
            // decode and fieldsOf use it as an index without asking again.
            if (!in.number(word) || !in.number(n) || n >= nodes) return false;
            const std::string_view node = nodeTexts[static_cast<std::size_t>(n)];
            // Comparing words and node texts spares building a stamp per field. For equal words
            // the node decides: of word 500 with "a1" and word 500 with "b2", the second is the
            // greater.
            if (!anyPacked || word > bestWord || (word == bestWord && node > bestNode)) {
                bestWord = word;
                bestNode = node;
                anyPacked = true;
            }
            break;
        }
        case stampText: {
            std::string_view text;
            if (!in.text(text)) return false;
            // The bytes are checked either way; the stamp is built only if someone wants the
            // latest.
            if (latest) {
                FieldStamp stamp(text);
                if (bestText < stamp) bestText = std::move(stamp);
            }
            break;
        }
        default: return false;
        }
        // Here a place equal to the number of authors is valid, because 0 means none and the table
        // is counted from 1.
        if (!in.number(n) || n > authors || !in.skipValue(0)) return false;
    }
    // Bytes left over after the last field make the whole record invalid.
    if (!in.atEnd()) return false;
    if (latest) {
        if (anyPacked) {
            // One stamp is built for the winner among the packed ones.
            FieldStamp packed = FieldStamp::fromWord(bestWord, bestNode);
            if (*latest < packed) *latest = std::move(packed);
        }
        if (*latest < bestText) *latest = std::move(bestText);
    }
    return true;
}

// Builds the whole field map from bytes that passed check. Stamps, authors and keys come from
// shared texts, and the values are made in the value memory. If the tables at the head don't read,
// the map is empty.
FieldMap decode(std::string_view bytes)
{
    PackReader in(bytes);
    std::uint64_t nodes = 0;
    std::uint64_t authors = 0;
    thread_local std::vector<FieldStamp> nodeStamps;
    thread_local std::vector<FieldAuthor> authorList;
    nodeStamps.clear();
    authorList.clear();
    FieldMap out;
    if (!readTables(
            in, nodes, authors, [](std::string_view node) { nodeStamps.push_back(FieldStamp::fromWord(0, node)); },
            [](std::string_view author) { authorList.push_back(FieldAuthor::fromUtf8(author)); }))
        return out;
    std::uint64_t count = 0;
    in.count(count);
    thread_local std::vector<FieldMap::Entry> entries;
    entries.clear();
    entries.reserve(static_cast<std::size_t>(count));
    const boost::json::storage_ptr storage = ValueMemory::storage();
    FieldStamp previous;
    std::string_view text;
    for (std::uint64_t f = 0; f < count; ++f) {
        FieldMap::Entry entry;
        in.text(text);
        entry.key = InternedKey::fromUtf8(text);
        unsigned char tag = 0;
        in.byte(tag);
        std::uint64_t n = 0;
        switch (tag) {
        // previous is set after every field, also one without a stamp, so a run of fields without
        // stamps repeats the empty one correctly.
        case stampSame: entry.value.t = previous; break;
        case stampPacked: {
            std::uint64_t word = 0;
            in.number(word);
            in.number(n);
            entry.value.t = nodeStamps[static_cast<std::size_t>(n)].withWord(word);
            break;
        }
        case stampText:
            in.text(text);
            entry.value.t = FieldStamp(text);
            break;
        // stampNone leaves the stamp as it was constructed.
        default: break;
        }
        previous = entry.value.t;
        in.number(n);
        // Back from the shifted place: 1 is the first author, 0 leaves the field without one.
        if (n != 0) entry.value.b = authorList[static_cast<std::size_t>(n - 1)];
        // Built in the value memory and moved there, not copied by an assignment.
        ValueMemory::place(entry.value.v, in.readValue(storage));
        entries.push_back(std::move(entry));
    }
    // Keys are distinct in what the store wrote; should one repeat, the later field wins.
    if (!out.assignDistinct(entries))
        for (FieldMap::Entry& entry : entries) out.set(entry.key, std::move(entry.value));
    // The buffer lives as long as the thread; clearing it keeps its memory but no leftovers of
    // this record.
    entries.clear();
    return out;
}

// Reads just the fields whose key is wanted and stops once it has enough of them, stepping over
// the other values without building them. Like decode it needs bytes that passed check.
std::vector<FieldMap::Entry> fieldsOf(std::string_view bytes, const std::function<bool(std::string_view key)>& wanted,
                                      std::size_t enough)
{
    std::vector<FieldMap::Entry> out;
    // The test on the size comes after a field has been added, so asking for none has to be
    // answered here.
    if (enough == 0) return out;
    PackReader in(bytes);
    const boost::json::storage_ptr storage = ValueMemory::storage();
    std::uint64_t nodes = 0;
    std::uint64_t authors = 0;
    // The record's nodes and authors, each interned once it is first wanted.
    std::vector<std::string_view> nodeTexts;
    std::vector<std::string_view> authorTexts;
    if (!readTables(
            in, nodes, authors, [&](std::string_view node) { nodeTexts.push_back(node); },
            [&](std::string_view author) { authorTexts.push_back(author); }))
        return out;
    std::vector<std::optional<FieldStamp>> nodeStamps(nodeTexts.size());
    std::vector<std::optional<FieldAuthor>> authorList(authorTexts.size());
    std::uint64_t count = 0;
    in.count(count);
    // The stamp of the field before, as the bytes name it: a tag, its word and node.
    unsigned char stampTag = stampNone;
    std::uint64_t word = 0;
    std::uint64_t node = 0;
    std::string_view stampAsText;
    std::string_view key;
    for (std::uint64_t f = 0; f < count; ++f) {
        in.text(key);
        unsigned char tag = 0;
        in.byte(tag);
        // A repeated stamp leaves the tag, word and node of the last one written out in place.
        // This has to happen for unwanted fields too: if an unwanted field has word 9 and the
        // wanted one after it says "same", the wanted one gets word 9.
        if (tag != stampSame) stampTag = tag;
        if (tag == stampPacked) {
            in.number(word);
            in.number(node);
        } else if (tag == stampText) {
            in.text(stampAsText);
        }
        std::uint64_t author = 0;
        in.number(author);
        // Asked only after stamp and author were read, because they stand before the value and the
        // reader has to be at the value to step over it.
        if (!wanted(key)) {
            in.stepOver();
            continue;
        }
        FieldMap::Entry entry{InternedKey::fromUtf8(key), {}};
        // Read into the store's memory, where a map of the copies takes them without a copy.
        ValueMemory::place(entry.value.v, in.readValue(storage));
        // A field under stampNone matches neither branch and keeps the stamp it was made with.
        if (stampTag == stampPacked) {
            std::optional<FieldStamp>& base = nodeStamps[static_cast<std::size_t>(node)];
            // Made at the first wanted field of this node and used again for the next ones; nodes
            // that only unwanted fields name are never interned.
            if (!base) base = FieldStamp::fromWord(0, nodeTexts[static_cast<std::size_t>(node)]);
            entry.value.t = base->withWord(word);
        } else if (stampTag == stampText) {
            entry.value.t = FieldStamp(stampAsText);
        }
        if (author != 0) {
            std::optional<FieldAuthor>& known = authorList[static_cast<std::size_t>(author - 1)];
            if (!known) known = FieldAuthor::fromUtf8(authorTexts[static_cast<std::size_t>(author - 1)]);
            entry.value.b = *known;
        }
        // Keys are distinct in what the store wrote; should one repeat, the later field wins.
        const auto same = std::find_if(out.begin(), out.end(), [&](const FieldMap::Entry& e) { return e.key == entry.key; });
        if (same != out.end()) *same = std::move(entry);
        else out.push_back(std::move(entry));
        // A repeated key replaces its entry and doesn't add to the size, so the limit counts
        // distinct keys. Fields after this point aren't looked at.
        if (out.size() >= enough) break;
    }
    return out;
}

} // namespace PackedFields
