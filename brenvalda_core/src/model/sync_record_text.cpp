// Reading a record's stored text straight into the record. Opening a store reads millions of
// fields: building a JSON tree first and copying each value out of it doubles the work. The
// text the store writes has one form, read here event by event; any other text (members the
// record form does not have, repeated members or keys, wrong kinds, text that is no JSON)
// is read the ordinary way, which gives exactly the record, or the error, it always gave.
#include "model/sync_record.h"

#include "model/value_memory.h"
#include "util/string_pool.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parser.hpp>
#include <boost/json/value_stack.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using boost::json::error_code;
using boost::json::string_view;

// What one thread keeps between records.
struct Scratch
{
    std::vector<FieldMap::Entry> fields;
    boost::json::value_stack nested;
    std::string part;
    std::string stampText;
    std::string authorText;
    // The keys of the record read before, by place: records of one type mostly repeat them in
    // the same order, so a key is matched by its bytes instead of being looked up.
    std::vector<std::pair<std::string, InternedKey>> keyAt;
    // For texts read the ordinary way; made when first needed.
    std::vector<unsigned char> arena;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

class RecordEvents
{
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    RecordEvents(SyncRecord& record, StringPool* pool, Scratch& scratch)
        : record_(record), pool_(pool), s_(scratch), storage_(ValueMemory::storage())
    {
    }

    // The whole text was read in the record form, with an id and a type.
    bool complete() const { return level_ == Level::done && (seen_ & (bit(Member::id) | bit(Member::type))) == (bit(Member::id) | bit(Member::type)); }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }

    bool on_object_begin(error_code& ec)
    {
        if (depth_ > 0) return ++depth_, true;
        switch (level_) {
        case Level::none: level_ = Level::top; return true;
        case Level::top:
            if (member_ != Member::f) return refuse(ec);
            level_ = Level::fields;
            member_ = Member::none;
            return true;
        case Level::fields:
            if (!haveKey_) return refuse(ec);
            level_ = Level::body;
            bodySeen_ = 0;
            return true;
        case Level::body:
            if (member_ != Member::v) return refuse(ec);
            startNested();
            return true;
        case Level::done: break;
        }
        return refuse(ec);
    }

    bool on_object_end(std::size_t n, error_code&)
    {
        if (depth_ > 0) {
            s_.nested.push_object(n);
            endNested();
            return true;
        }
        switch (level_) {
        case Level::body:
            s_.fields.push_back(FieldMap::Entry{key_, std::move(value_)});
            value_ = FieldValue();
            haveKey_ = false;
            level_ = Level::fields;
            break;
        case Level::fields: level_ = Level::top; break;
        default: level_ = Level::done; break;
        }
        return true;
    }

    bool on_array_begin(error_code& ec)
    {
        if (depth_ > 0) return ++depth_, true;
        if (level_ != Level::body || member_ != Member::v) return refuse(ec);
        startNested();
        return true;
    }

    bool on_array_end(std::size_t n, error_code&)
    {
        s_.nested.push_array(n);
        endNested();
        return true;
    }

    bool on_key_part(string_view s, std::size_t, error_code&) { return part(s); }

    bool on_key(string_view s, std::size_t, error_code& ec)
    {
        if (depth_ > 0) {
            s_.nested.push_key(s);
            return true;
        }
        const std::string_view key = whole(s);
        switch (level_) {
        case Level::top: {
            const Member m = topMember(key);
            if (m == Member::none || (seen_ & bit(m))) return refuse(ec);
            seen_ |= bit(m);
            member_ = m;
            break;
        }
        case Level::fields:
            key_ = fieldKey(key);
            haveKey_ = true;
            break;
        case Level::body: {
            const Member m = key.size() != 1 ? Member::none
                           : key[0] == 'v'   ? Member::v
                           : key[0] == 't'   ? Member::t
                           : key[0] == 'b'   ? Member::b
                                             : Member::none;
            if (m == Member::none || (bodySeen_ & bit(m))) return refuse(ec);
            bodySeen_ |= bit(m);
            member_ = m;
            break;
        }
        default: return refuse(ec);
        }
        s_.part.clear();
        return true;
    }

    bool on_string_part(string_view s, std::size_t, error_code&) { return part(s); }

    bool on_string(string_view s, std::size_t, error_code& ec)
    {
        if (depth_ > 0) {
            s_.nested.push_string(s);
            return true;
        }
        const std::string_view text = whole(s);
        bool taken = true;
        switch (member_) {
        case Member::id: record_.id = toQString(text); break;
        case Member::type: record_.type = pool_ ? pool_->get(text) : toQString(text); break;
        case Member::v: setValue(Json(string_view(text.data(), text.size()), storage_)); break;
        case Member::t:
            // Fields written together share their stamp and mostly their author: read each once.
            if (!haveStamp_ || text != s_.stampText) {
                s_.stampText.assign(text);
                stamp_ = FieldStamp(text);
                haveStamp_ = true;
            }
            value_.t = stamp_;
            break;
        case Member::b:
            if (!author_ || text != s_.authorText) {
                s_.authorText.assign(text);
                author_ = FieldAuthor::fromUtf8(text);
            }
            value_.b = author_;
            break;
        default: taken = false; break;
        }
        s_.part.clear();
        member_ = Member::none;
        return taken || refuse(ec);
    }

    bool on_number_part(string_view, error_code&) { return true; }

    bool on_int64(std::int64_t i, string_view, error_code& ec)
    {
        if (depth_ > 0) return s_.nested.push_int64(i), true;
        if (member_ == Member::seq) {
            record_.seq = i;
            member_ = Member::none;
            return true;
        }
        return scalar(Json(i, storage_), ec);
    }

    bool on_uint64(std::uint64_t u, string_view, error_code& ec)
    {
        if (depth_ > 0) return s_.nested.push_uint64(u), true;
        return scalar(Json(u, storage_), ec);
    }

    bool on_double(double d, string_view, error_code& ec)
    {
        if (depth_ > 0) return s_.nested.push_double(d), true;
        return scalar(Json(d, storage_), ec);
    }

    bool on_bool(bool b, error_code& ec)
    {
        if (depth_ > 0) return s_.nested.push_bool(b), true;
        return scalar(Json(b, storage_), ec);
    }

    bool on_null(error_code& ec)
    {
        if (depth_ > 0) return s_.nested.push_null(), true;
        // A null sequence, field list, stamp or author reads as absent.
        if (member_ == Member::seq || member_ == Member::f || member_ == Member::t || member_ == Member::b) {
            member_ = Member::none;
            return true;
        }
        return scalar(Json(nullptr, storage_), ec);
    }

    bool on_comment_part(string_view, error_code& ec) { return refuse(ec); }
    bool on_comment(string_view, error_code& ec) { return refuse(ec); }

private:
    enum class Level { none, top, fields, body, done };
    enum class Member { none, id, type, seq, f, v, t, b };
    static unsigned bit(Member m) { return 1u << static_cast<unsigned>(m); }

    static Member topMember(std::string_view key)
    {
        switch (key.size()) {
        case 1: return key[0] == 'f' ? Member::f : Member::none;
        case 2: return key == "id" ? Member::id : Member::none;
        case 3: return key == "seq" ? Member::seq : Member::none;
        case 4: return key == "type" ? Member::type : Member::none;
        default: return Member::none;
        }
    }

    InternedKey fieldKey(std::string_view key)
    {
        static constexpr std::size_t kPlaces = 256;
        static constexpr std::size_t kLongest = 64;
        const std::size_t place = s_.fields.size();
        if (place < s_.keyAt.size() && s_.keyAt[place].first == key) return s_.keyAt[place].second;
        const InternedKey interned = InternedKey::fromUtf8(key);
        if (place < kPlaces && key.size() <= kLongest) {
            if (place < s_.keyAt.size()) s_.keyAt[place] = {std::string(key), interned};
            else if (place == s_.keyAt.size()) s_.keyAt.emplace_back(std::string(key), interned);
        }
        return interned;
    }

    static bool refuse(error_code& ec)
    {
        ec = boost::json::error::syntax;
        return false;
    }

    bool scalar(Json value, error_code& ec)
    {
        if (member_ != Member::v) return refuse(ec);
        setValue(std::move(value));
        member_ = Member::none;
        return true;
    }

    // Assigning would keep the old value's memory: the value, made in the store's memory, is
    // put in its place whole.
    void setValue(Json&& value)
    {
        std::destroy_at(&value_.v);
        std::construct_at(&value_.v, std::move(value));
    }

    // A key or string that comes in parts: nested ones go to the value's stack, ours are kept
    // until whole() has the last part.
    bool part(string_view s)
    {
        if (depth_ > 0) s_.nested.push_chars(s);
        else s_.part.append(s.data(), s.size());
        return true;
    }

    // The text of a key or string that may have come in parts.
    std::string_view whole(string_view last)
    {
        if (s_.part.empty()) return std::string_view(last.data(), last.size());
        s_.part.append(last.data(), last.size());
        return s_.part;
    }

    void startNested()
    {
        s_.nested.reset(storage_);
        depth_ = 1;
    }

    void endNested()
    {
        if (--depth_ > 0) return;
        setValue(s_.nested.release());
        member_ = Member::none;
    }

    SyncRecord& record_;
    StringPool* pool_;
    Scratch& s_;
    boost::json::storage_ptr storage_;
    Level level_ = Level::none;
    Member member_ = Member::none;
    unsigned seen_ = 0;
    unsigned bodySeen_ = 0;
    // Levels of a list or map inside a value, built on the value stack.
    int depth_ = 0;
    bool haveKey_ = false;
    InternedKey key_;
    FieldValue value_;
    bool haveStamp_ = false;
    FieldStamp stamp_;
    FieldAuthor author_;
};

} // namespace

SyncRecord SyncRecord::fromText(std::string_view text, StringPool* pool)
{
    Scratch& s = scratch();
    // A record whose reading was cut short by an exception may have left its parts here.
    s.fields.clear();
    s.part.clear();
    {
        SyncRecord record;
        boost::json::basic_parser<RecordEvents> parser(boost::json::parse_options(), record, pool, s);
        error_code ec;
        const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
        if (!ec && used == text.size() && parser.handler().complete() && record.fields_.assignDistinct(s.fields))
            return record;
    }
    s.fields.clear();
    s.part.clear();
    // The parsed tree lives in the scratch arena; decoding copies what it keeps.
    if (s.arena.empty()) s.arena.resize(64 * 1024);
    boost::json::monotonic_resource arena(s.arena.data(), s.arena.size());
    boost::json::parser parser(&arena);
    error_code ec;
    parser.write(text.data(), text.size(), ec);
    if (ec) throw RecordFormatError(ec.message());
    return fromJson(parser.release(), pool);
}
