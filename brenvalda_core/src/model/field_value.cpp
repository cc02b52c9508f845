/*
 * Keeps a clock stamp in a few bytes and an author as one number, by sharing the few node and
 * author texts in process-wide tables. A stamp is empty, packed, or text: packed, its word holds
 * millis and counter and its tag names the node in the table; as text, its word is a pointer to a
 * reference-counted block. Parsing and fromParts try the packed form first and fall back to text,
 * and readers rebuild the text from either form. The tag decides how the word is read, so the two
 * must change together.
 */
#include "model/field_value.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::uint32_t kTextChunkBits = 10;
constexpr std::uint32_t kTextChunkSize = 1u << kTextChunkBits;
// With 1024 texts to a chunk, this caps a table at 67108864 texts.
constexpr std::uint32_t kMaxTextChunks = 1u << 16;

// The chunk lists of the two tables below, null until a chunk is made. Static, so that only
// the pages of the few chunks in use become resident: a table made with new would write them
// all.
constinit std::atomic<QString*> g_textChunks[2][kMaxTextChunks] = {};

// Texts shared by every record of the process: each distinct text once, found by its place.
// Places never change and texts are never dropped, so a reader needs no lock; only adding
// takes one. Holds few texts (the nodes, the authors), whatever the number of records.
class FieldTextTable
{
public:
    // The id picks the row in both g_textChunks and the per-thread cache, so it must be 0 or 1 and
    // differ between tables; two tables with one id would overwrite each other's texts.
    explicit FieldTextTable(int id) : id_(id), chunks_(g_textChunks[id]) {}

    // The text's place + 1.
    std::uint32_t intern(std::string_view utf8)
    {
        // Parallel decoders meet the same few texts on every record: a small cache per thread
        // answers repeats without the lock. Places never change, so a cached place stays right.
        FieldTextCacheSlot& slot = fieldTextCache(id_, utf8);
        // A slot not yet used has an empty text, which would match an empty key; the place of 0
        // marks it as holding no answer.
        if (slot.place != 0 && slot.text == utf8) return slot.place;
        const std::uint32_t place = internLocked(utf8);
        if (utf8.size() <= kCachedTextMax) {
            slot.text.assign(utf8);
            slot.place = place;
        }
        return place;
    }
    // Looks the text up again under the lock, so that two threads which both miss their caches on
    // a new text get the same place. The number returned is one more than the place, which leaves
    // 0 free to mean no text.
    std::uint32_t internLocked(std::string_view utf8)
    {
        std::lock_guard lock(mutex_);
        if (const auto found = byText_.find(utf8); found != byText_.end()) return found->second;
        const std::uint32_t place = count_;
        const std::uint32_t chunk = place >> kChunkBits;
        // Checked before anything is changed, so a full table still answers for the texts it
        // holds.
        if (chunk >= kMaxChunks) throw std::length_error("Too many distinct stamp nodes or authors");
        // Writers are serialised by the mutex, so a relaxed load is enough here; the release store
        // publishes the constructed strings to at(), which loads without the lock.
        if (!chunks_[chunk].load(std::memory_order_relaxed))
            chunks_[chunk].store(new QString[kChunkSize], std::memory_order_release);
        chunks_[chunk].load(std::memory_order_relaxed)[place & (kChunkSize - 1)] =
            QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        ++count_;
        byText_.emplace(std::string(utf8), place + 1);
        return place + 1;
    }
    std::uint32_t intern(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return intern(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    // Needs a number that intern returned, never 0. For 1501 the place is 1500, which is chunk 1
    // (1500 >> 10), slot 476 (1500 & 1023). Chunks are not moved or freed, so the reference stays
    // valid.
    const QString& at(std::uint32_t placePlusOne) const
    {
        const std::uint32_t place = placePlusOne - 1;
        return chunks_[place >> kChunkBits].load(std::memory_order_acquire)[place & (kChunkSize - 1)];
    }

private:
    struct FieldTextCacheSlot
    {
        std::string text;
        std::uint32_t place = 0;
    };
    static constexpr std::size_t kCacheSlots = 64;
    // Longer texts, in bytes, go to the locked lookup every time, which bounds what the cache of
    // each thread can hold.
    static constexpr std::size_t kCachedTextMax = 64;
    static FieldTextCacheSlot& fieldTextCache(int table, std::string_view utf8)
    {
        // One array serves both tables on a thread. Texts whose hashes share the low six bits take
        // turns in a slot, which costs a locked lookup but never gives a wrong place, as the text
        // is compared too.
        thread_local FieldTextCacheSlot slots[2][kCacheSlots];
        return slots[table][std::hash<std::string_view>{}(utf8) & (kCacheSlots - 1)];
    }

    static constexpr std::uint32_t kChunkBits = kTextChunkBits;
    static constexpr std::uint32_t kChunkSize = kTextChunkSize;
    static constexpr std::uint32_t kMaxChunks = kMaxTextChunks;
    // Being transparent, together with std::equal_to<>, lets find take a string_view without
    // building a std::string for each lookup.
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    const int id_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> byText_;
    std::uint32_t count_ = 0;
    std::atomic<QString*>* const chunks_;
};

FieldTextTable& stampNodes()
{
    static FieldTextTable* table = new FieldTextTable(0); // outlives every record, also static ones
    return *table;
}

FieldTextTable& fieldAuthors()
{
    static FieldTextTable* table = new FieldTextTable(1);
    return *table;
}

// The clock's packed form: 13 and 5 base-36 digits and a node of 1 to 32, joined by "-".
constexpr int kStampMillisWidth = 13;
constexpr int kStampCounterWidth = 5;
// 13 + 1 + 5 + 1 = 20, the offset of the node and also the length of the fixed part before it.
constexpr std::size_t kStampNodeAt = kStampMillisWidth + 1 + kStampCounterWidth + 1;
constexpr std::size_t kStampMaxNode = 32;
// The low 22 bits of a word hold the counter, up to 4194303, and the 42 bits above hold millis.
// Comparing words therefore compares millis first: millis 1 with counter 4194303 gives 8388607,
// just below millis 2 with counter 0, which gives 8388608.
constexpr int kCounterBits = 22;
constexpr std::uint64_t kMaxPackedMillis = (std::uint64_t{1} << (64 - kCounterBits)) - 1;
constexpr std::uint64_t kMaxPackedCounter = (std::uint64_t{1} << kCounterBits) - 1;
constexpr char kStampDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Capitals are refused because appendStampDigits writes small letters: a stamp packed from
// capitals would read back as a different text.
int stampDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

// Sets out only when every character is a digit: "0001c" gives 1 * 36 + 12 = 48, while "0001C"
// gives false and leaves out alone.
bool readStampDigits(std::string_view part, std::uint64_t& out)
{
    std::uint64_t value = 0;
    for (const char c : part) {
        const int d = stampDigit(c);
        if (d < 0) return false;
        value = value * 36 + static_cast<std::uint64_t>(d); // 13 digits fit in 64 bits
    }
    out = value;
    return true;
}

// Fills the field from its last digit backwards, padding with zeros, then moves out past it: 48 at
// width 5 becomes "0001c". The padding is what makes text order agree with number order.
void appendStampDigits(char*& out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = kStampDigits[value % 36];
        value /= 36;
    }
    out += width;
}

} // namespace

// The text of a stamp that does not pack, shared by its copies. The count starts at 1 for the
// stamp that makes it, and the text is not changed once set.
struct FieldStamp::TextBlock
{
    std::atomic<int> refs{1};
    QString text;
};

FieldStamp::FieldStamp(const QString& text) { assignText(text); }

FieldStamp::FieldStamp(std::string_view utf8) { assignUtf8(utf8); }

FieldStamp::FieldStamp(const FieldStamp& other) : lo_(other.lo_), hi_(other.hi_), tag_(other.tag_)
{
    // Relaxed is enough, since the source's own reference keeps the block alive meanwhile. A
    // packed stamp has nothing to count, as its node is never dropped.
    if (tag_ == kText) block()->refs.fetch_add(1, std::memory_order_relaxed);
}

FieldStamp::FieldStamp(FieldStamp&& other) noexcept : lo_(other.lo_), hi_(other.hi_), tag_(other.tag_)
{
    // The reference has moved along with the word, so the source must become empty or its
    // destructor would give that reference up a second time.
    other.tag_ = kEmpty;
    other.lo_ = other.hi_ = 0;
}

FieldStamp& FieldStamp::operator=(const FieldStamp& other)
{
    // Without this check release() would empty the stamp before its own fields were copied back.
    if (this == &other) return *this;
    if (other.tag_ == kText) other.block()->refs.fetch_add(1, std::memory_order_relaxed);
    release();
    lo_ = other.lo_;
    hi_ = other.hi_;
    tag_ = other.tag_;
    return *this;
}

FieldStamp& FieldStamp::operator=(FieldStamp&& other) noexcept
{
    if (this == &other) return *this;
    release();
    lo_ = std::exchange(other.lo_, 0);
    hi_ = std::exchange(other.hi_, 0);
    tag_ = std::exchange(other.tag_, kEmpty);
    return *this;
}

FieldStamp& FieldStamp::operator=(const QString& text)
{
    // Must come first: assignText overwrites the word without freeing a block, and returns at once
    // on an empty text, relying on the stamp being empty already.
    release();
    assignText(text);
    return *this;
}

FieldStamp::~FieldStamp() { release(); }

void FieldStamp::release()
{
    if (tag_ == kText) {
        TextBlock* b = block();
        // The last owner deletes the block; acq_rel makes the other owners' earlier use of it
        // happen before the delete.
        if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
    }
    tag_ = kEmpty;
    lo_ = hi_ = 0;
}

void FieldStamp::assignText(const QString& text)
{
    if (text.isEmpty()) return;
    // Clock stamps are ASCII: anything else is kept as text without a second look.
    const bool ascii = text.size() <= static_cast<qsizetype>(kStampNodeAt + kStampMaxNode) &&
                       std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        char buffer[kStampNodeAt + kStampMaxNode];
        for (qsizetype i = 0; i < text.size(); ++i) buffer[i] = static_cast<char>(text[i].unicode());
        assignUtf8(std::string_view(buffer, static_cast<std::size_t>(text.size())));
        return;
    }
    auto* b = new TextBlock;
    b->text = text;
    setWord(reinterpret_cast<std::uintptr_t>(b));
    tag_ = kText;
}

void FieldStamp::assignUtf8(std::string_view utf8)
{
    if (utf8.empty()) return;
    std::uint64_t millis = 0;
    std::uint64_t counter = 0;
    // The length is tested first, so the fixed positions read after it exist.
    // "0000000000005-00003-ab" passes, giving the word 5 * 4194304 + 3 = 20971523 and the tag of
    // node "ab".
    const bool packable = utf8.size() > kStampNodeAt && utf8.size() <= kStampNodeAt + kStampMaxNode &&
                          utf8[kStampMillisWidth] == '-' && utf8[kStampNodeAt - 1] == '-' &&
                          readStampDigits(utf8.substr(0, kStampMillisWidth), millis) &&
                          readStampDigits(utf8.substr(kStampMillisWidth + 1, kStampCounterWidth), counter) &&
                          millis <= kMaxPackedMillis && counter <= kMaxPackedCounter &&
                          std::all_of(utf8.begin() + kStampNodeAt, utf8.end(), [](char c) { return stampDigit(c) >= 0; });
    if (packable) {
        setWord((millis << kCounterBits) | counter);
        tag_ = stampNodes().intern(utf8.substr(kStampNodeAt));
        return;
    }
    auto* b = new TextBlock;
    b->text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    setWord(reinterpret_cast<std::uintptr_t>(b));
    tag_ = kText;
}

FieldStamp FieldStamp::fromParts(qint64 millis, qint64 counter, const QString& node)
{
    const bool nodeOk = !node.isEmpty() && node.size() <= static_cast<qsizetype>(kStampMaxNode) &&
                        std::all_of(node.begin(), node.end(), [](QChar c) {
                            // The range test must precede the narrowing to char: U+0161 would
                            // otherwise be cut to 0x61 and pass as "a".
                            return c.unicode() < 0x80 && stampDigit(static_cast<char>(c.unicode())) >= 0;
                        });
    FieldStamp out;
    if (nodeOk && millis >= 0 && counter >= 0 && static_cast<std::uint64_t>(millis) <= kMaxPackedMillis &&
        static_cast<std::uint64_t>(counter) <= kMaxPackedCounter) {
        out.setWord((static_cast<std::uint64_t>(millis) << kCounterBits) | static_cast<std::uint64_t>(counter));
        out.tag_ = stampNodes().intern(node);
        return out;
    }
    // Out of the packed range: the same text the clock would write.
    QString text;
    char buffer[kStampNodeAt];
    char* at = buffer;
    // Negative parts are written as 0. With a good node the text may then pack after all in
    // assignText: millis -1, counter 5 and node "ab" become "0000000000000-00005-ab".
    appendStampDigits(at, static_cast<std::uint64_t>(std::max<qint64>(millis, 0)), kStampMillisWidth);
    *at++ = '-';
    appendStampDigits(at, static_cast<std::uint64_t>(std::max<qint64>(counter, 0)), kStampCounterWidth);
    *at++ = '-';
    text = QString::fromLatin1(buffer, static_cast<qsizetype>(kStampNodeAt)) + node;
    out.assignText(text);
    return out;
}

// Checks neither argument: the word must be laid out as millis << 22 | counter, and the node must
// consist of stamp digits, as appendUtf8 narrows each of its characters to one byte.
FieldStamp FieldStamp::fromWord(std::uint64_t word, std::string_view node)
{
    FieldStamp out;
    out.setWord(word);
    out.tag_ = stampNodes().intern(node);
    return out;
}

// Reuses the tag, so a stamp with the same node costs no table lookup. A stamp that is not packed
// has no node to lend and gives an empty one.
FieldStamp FieldStamp::withWord(std::uint64_t word) const
{
    FieldStamp out;
    if (!isPacked()) return out;
    out.setWord(word);
    out.tag_ = tag_;
    return out;
}

// -1 tells an empty or text stamp from a packed one whose millis are 0.
qint64 FieldStamp::millis() const { return isPacked() ? static_cast<qint64>(word() >> kCounterBits) : -1; }

qint64 FieldStamp::counter() const { return isPacked() ? static_cast<qint64>(word() & kMaxPackedCounter) : -1; }

const QString& FieldStamp::node() const
{
    static const QString none;
    return isPacked() ? stampNodes().at(tag_) : none;
}

void FieldStamp::appendUtf8(QByteArray& out) const
{
    if (tag_ == kEmpty) return;
    if (tag_ == kText) {
        out.append(block()->text.toUtf8());
        return;
    }
    char buffer[kStampNodeAt];
    char* at = buffer;
    appendStampDigits(at, word() >> kCounterBits, kStampMillisWidth);
    *at++ = '-';
    appendStampDigits(at, word() & kMaxPackedCounter, kStampCounterWidth);
    *at++ = '-';
    out.append(buffer, static_cast<qsizetype>(kStampNodeAt));
    const QString& n = node();
    for (const QChar c : n) out.append(static_cast<char>(c.unicode()));
}

QByteArray FieldStamp::toUtf8() const
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(kStampNodeAt + kStampMaxNode));
    appendUtf8(out);
    return out;
}

std::string FieldStamp::toStdString() const
{
    const QByteArray utf8 = toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString FieldStamp::text() const
{
    if (tag_ == kEmpty) return QString();
    if (tag_ == kText) return block()->text;
    return QString::fromLatin1(toUtf8());
}

// Counts UTF-16 units, as QString does; for a text stamp outside ASCII, toUtf8() can be longer.
qsizetype FieldStamp::size() const
{
    if (tag_ == kEmpty) return 0;
    if (tag_ == kText) return block()->text.size();
    return static_cast<qsizetype>(kStampNodeAt) + node().size();
}

int FieldStamp::compareText(const QString& text) const { return QString::compare(this->text(), text); }

bool operator==(const FieldStamp& a, const FieldStamp& b)
{
    // One text has one form (a text that packs is always packed), so forms that differ
    // hold texts that differ.
    if (a.tag_ != b.tag_) return false;
    // Copies share a block, so the pointer test often spares comparing the texts.
    if (a.tag_ == FieldStamp::kText) return a.block() == b.block() || a.block()->text == b.block()->text;
    // Equal tags already mean equal nodes, as the table holds each node once.
    return a.word() == b.word();
}

std::strong_ordering operator<=>(const FieldStamp& a, const FieldStamp& b)
{
    if (a.isPacked() && b.isPacked()) {
        // Fixed-width digits: the word orders as the text, then the node's text decides.
        if (const auto c = a.word() <=> b.word(); c != 0) return c;
        if (a.tag_ == b.tag_) return std::strong_ordering::equal;
        // Tags cannot decide the order, since they follow the order in which nodes were first met:
        // if "b" came before "a", its tag is the smaller.
        return QString::compare(a.node(), b.node()) <=> 0;
    }
    // An empty stamp sorts before any other, and two empty ones are equal.
    if (a.isEmpty() || b.isEmpty()) return !a.isEmpty() <=> !b.isEmpty();
    return QString::compare(a.text(), b.text()) <=> 0;
}

FieldAuthor::FieldAuthor(const QString& id) : index_(fieldAuthors().intern(id)) {}

// No id gives index 0, while an empty id is interned like any other and counts as present.
FieldAuthor::FieldAuthor(const std::optional<QString>& id) : index_(id ? fieldAuthors().intern(*id) : 0) {}

FieldAuthor FieldAuthor::fromUtf8(std::string_view utf8)
{
    FieldAuthor out;
    out.index_ = fieldAuthors().intern(utf8);
    return out;
}

// Needs an author to be present, since at() does not take 0; value() makes that check and throws
// instead.
const QString& FieldAuthor::operator*() const { return fieldAuthors().at(index_); }

const QString& FieldAuthor::value() const
{
    if (!index_) throw std::bad_optional_access();
    return **this;
}
