#pragma once

#include "model/field_value.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A field key held once for the whole program: every record with that key refers to the one
// copy, which is never freed, so a field pays a number for its key and the text stays valid
// as long as anything may read it. Reads like the QString it holds.
class InternedKey
{
public:
    struct Node
    {
        QString text;
        std::size_t hash; // FieldKey::hashOf(text)
        std::uint32_t id;
    };

    // The empty key.
    InternedKey();
    explicit InternedKey(const QString& key);
    explicit InternedKey(QStringView key);
    static InternedKey fromUtf8(std::string_view utf8);
    // The key whose id() that is; only ids of keys already made.
    static InternedKey fromId(std::uint32_t id);

    const QString& text() const { return node_->text; }
    operator const QString&() const { return node_->text; }
    std::size_t hash() const { return node_->hash; }
    // The key's number, the same on every thread for the life of the program.
    std::uint32_t id() const { return node_->id; }
    const Node& node() const { return *node_; }

    // QString's readers, so that code reading a field's key as text reads it unchanged.
    bool isEmpty() const { return text().isEmpty(); }
    qsizetype size() const { return text().size(); }
    qsizetype length() const { return text().size(); }
    QChar at(qsizetype i) const { return text().at(i); }
    QChar front() const { return text().front(); }
    QChar back() const { return text().back(); }
    std::string toStdString() const { return text().toStdString(); }
    QByteArray toUtf8() const { return text().toUtf8(); }
    QByteArray toLatin1() const { return text().toLatin1(); }
    QString::const_iterator begin() const { return text().begin(); }
    QString::const_iterator end() const { return text().end(); }
#define BRENVALDA_KEY_READER(name)                                                                 \
    template <typename... Args>                                                                    \
    decltype(auto) name(Args&&... args) const                                                      \
    {                                                                                              \
        return text().name(std::forward<Args>(args)...);                                           \
    }
    BRENVALDA_KEY_READER(startsWith)
    BRENVALDA_KEY_READER(endsWith)
    BRENVALDA_KEY_READER(contains)
    BRENVALDA_KEY_READER(count)
    BRENVALDA_KEY_READER(indexOf)
    BRENVALDA_KEY_READER(lastIndexOf)
    BRENVALDA_KEY_READER(mid)
    BRENVALDA_KEY_READER(sliced)
    BRENVALDA_KEY_READER(first)
    BRENVALDA_KEY_READER(last)
    BRENVALDA_KEY_READER(left)
    BRENVALDA_KEY_READER(right)
    BRENVALDA_KEY_READER(chopped)
    BRENVALDA_KEY_READER(section)
    BRENVALDA_KEY_READER(split)
    BRENVALDA_KEY_READER(compare)
    BRENVALDA_KEY_READER(toInt)
#undef BRENVALDA_KEY_READER

    friend bool operator==(const InternedKey& a, const InternedKey& b) { return a.node_ == b.node_; }
    friend std::strong_ordering operator<=>(const InternedKey& a, const InternedKey& b)
    {
        if (a.node_ == b.node_) return std::strong_ordering::equal;
        return a.text().compare(b.text()) <=> 0;
    }
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, InternedKey>)
    friend bool operator==(const InternedKey& a, const T& b)
    {
        return a.text() == b;
    }
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, InternedKey>)
    friend std::weak_ordering operator<=>(const InternedKey& a, const T& b)
    {
        if (a.text() < b) return std::weak_ordering::less;
        if (b < a.text()) return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;
    }

private:
    explicit InternedKey(const Node* node) : node_(node) {}
    const Node* node_;
};

// A field key as callers pass it: a QString, a view, a u"" literal or a plain "" literal
// (read as Latin-1; field keys are ASCII). Borrowed: it must not outlive the text.
class FieldKey
{
public:
    FieldKey(const QString& key) : utf16_(key) {}
    FieldKey(QStringView key) : utf16_(key) {}
    FieldKey(const char16_t* key) : utf16_(key) {}
    FieldKey(QLatin1StringView key) : latin1_(key), isLatin1_(true) {}
    FieldKey(const char* key) : latin1_(key), isLatin1_(true) {}
    FieldKey(const InternedKey& key) : utf16_(key.text()), interned_(&key.node()) {}

    bool isLatin1() const { return isLatin1_; }
    // The interned key it was made from, if any: found by its number, not its text.
    const InternedKey::Node* interned() const { return interned_; }
    QStringView utf16() const { return utf16_; }
    QLatin1StringView latin1() const { return latin1_; }
    qsizetype size() const { return isLatin1_ ? latin1_.size() : utf16_.size(); }
    bool matches(const QString& key) const { return isLatin1_ ? key == latin1_ : key == utf16_; }
    bool isPrefixOf(const QString& key) const
    {
        return isLatin1_ ? key.startsWith(latin1_) : key.startsWith(utf16_);
    }
    QString toString() const { return isLatin1_ ? QString(latin1_) : utf16_.toString(); }
    // The same hash for the same text in either form.
    std::size_t hash() const;
    static std::size_t hashOf(QStringView key);

private:
    QStringView utf16_;
    QLatin1StringView latin1_;
    const InternedKey::Node* interned_ = nullptr;
    bool isLatin1_ = false;
};

// The fields of a record in insertion order with lookup by key. A store keeps millions of
// fields, so a map is one block: the values, then the keys as numbers, then (past a handful of
// fields) an open-addressing index of positions one, two or four bytes wide. Iterating gives
// each key with a reference to its stored value.
//
// A map made from the store's packed form (PackedFields) holds those bytes alone until it is
// first read: most records of a store are never read in a session, and the packed form is
// about a third of the map. The first read, on whichever thread, unpacks it under a lock.
class FieldMap
{
public:
    // A field taken out of a map, or handed to one.
    struct Entry
    {
        InternedKey key;
        FieldValue value;
    };
    // A field as iteration shows it.
    struct EntryRef
    {
        InternedKey key;
        const FieldValue& value;
    };

    class const_iterator
    {
    public:
        // The entries are made as they are read, so the iterator is random access in steps but
        // gives values, not references.
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = EntryRef;
        using reference = EntryRef;
        using difference_type = std::ptrdiff_t;
        struct pointer
        {
            EntryRef ref;
            const EntryRef* operator->() const { return &ref; }
        };

        const_iterator() = default;
        EntryRef operator*() const { return map_->at(pos_); }
        pointer operator->() const { return pointer{**this}; }
        EntryRef operator[](difference_type n) const { return map_->at(static_cast<std::size_t>(pos_ + n)); }
        const_iterator& operator++()
        {
            ++pos_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++pos_;
            return before;
        }
        const_iterator& operator--()
        {
            --pos_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --pos_;
            return before;
        }
        const_iterator& operator+=(difference_type n)
        {
            pos_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            pos_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.pos_ - b.pos_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.pos_ == b.pos_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.pos_ <=> b.pos_; }

    private:
        friend class FieldMap;
        const_iterator(const FieldMap* map, std::ptrdiff_t pos) : map_(map), pos_(pos) {}
        const FieldMap* map_ = nullptr;
        std::ptrdiff_t pos_ = 0;
    };

    FieldMap() = default;
    // A map of packed bytes that passed PackedFields::check, unpacked when first read.
    static FieldMap fromPacked(std::string_view packed);
    // The same, reading the bytes where they are: they must stay as they are for the life of
    // the program (a file mapped for good, see BorrowedPages). A copy of the map holds its own.
    static FieldMap fromBorrowedPacked(std::string_view packed);
    FieldMap(const FieldMap& other);
    FieldMap(FieldMap&& other) noexcept;
    FieldMap& operator=(const FieldMap& other);
    FieldMap& operator=(FieldMap&& other) noexcept;
    ~FieldMap();

    const FieldValue* find(FieldKey key) const;
    FieldValue* find(FieldKey key);
    bool contains(FieldKey key) const { return find(key) != nullptr; }
    // For readers that look at a few fields of many records (an index of them): copies of the
    // fields whose key (UTF-8) wanted accepts, in field order, read straight from the packed
    // form while the map still holds it, so that the map stays packed; no more than enough.
    std::vector<Entry> peek(const std::function<bool(std::string_view key)>& wanted, std::size_t enough = SIZE_MAX) const;

    // Whether the map still holds its packed form only.
    bool isPacked() const { return packedIn(std::atomic_ref<std::uint32_t>(capacity_).load(std::memory_order_acquire)); }
    // The packed form, taken as it is held when the map was never unpacked.
    QByteArray packed() const;

    // A new key goes to the end; an existing key keeps its place and gets the new value.
    FieldValue& set(const QString& key, FieldValue value);
    FieldValue& set(InternedKey key, FieldValue value);
    // Appends a key the map does not hold yet (decoding from a JSON object, whose keys are
    // unique), without looking it up first.
    void appendNew(InternedKey key, FieldValue value);
    void appendNew(const QString& key, FieldValue value) { appendNew(InternedKey(key), std::move(value)); }
    // Takes the fields in their order when no two share a key, leaving the list empty; gives
    // false and takes nothing otherwise.
    bool assignDistinct(std::vector<Entry>& fields);
    bool remove(FieldKey key);
    void clear();
    // Hands the entries over and leaves the map empty.
    std::vector<Entry> release();
    void reserve(std::size_t count);

    std::size_t size() const { return ready().size_; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return const_iterator(&ready(), 0); }
    const_iterator end() const { return const_iterator(this, static_cast<std::ptrdiff_t>(size())); }
    EntryRef at(std::size_t position) const
    {
        ready();
        return EntryRef{InternedKey::fromId(keys()[position]), values_[position]};
    }
    // The values alone, in field order.
    std::span<const FieldValue> values() const { return {ready().values_, size_}; }

    bool operator==(const FieldMap& other) const;

private:
    // capacity_ of a map holding its packed form, whose bytes values_ then points to and
    // whose length size_ holds.
    static constexpr std::uint32_t kPacked = 0xffffffffu;
    // The same where the bytes are borrowed, not the map's own.
    static constexpr std::uint32_t kBorrowed = 0xfffffffeu;
    static bool packedIn(std::uint32_t capacity) { return capacity >= kBorrowed; }

    // The map itself, unpacked first if need be.
    const FieldMap& ready() const
    {
        if (isPacked()) [[unlikely]]
            unpack();
        return *this;
    }
    FieldMap& ready()
    {
        std::as_const(*this).ready();
        return *this;
    }
    void unpack() const;
    // Lets go of the packed bytes: the map's own go back to the value memory, borrowed ones to
    // their pages' count.
    void dropPacked() const noexcept;
    std::uint32_t* keys() const { return reinterpret_cast<std::uint32_t*>(values_ + capacity_); }
    void* slotBase() const { return keys() + capacity_; }
    // width is the bytes of a slot, the same for the whole index.
    std::size_t slotAt(std::size_t slot, std::size_t width) const;
    void setSlot(std::size_t slot, std::size_t width, std::uint32_t positionPlusOne);
    qsizetype indexOf(FieldKey key) const;
    // Enters the position in the index; false, with nothing entered, when its key is there.
    bool indexEntry(std::uint32_t position, bool refuseDuplicate);
    void rebuildIndex();
    // Moves the fields into a block for that many.
    void regrow(std::uint32_t capacity);
    void freeBlock() noexcept;

    // Written once more by the first read of a packed map, also through a const map.
    mutable FieldValue* values_ = nullptr;
    mutable std::uint32_t size_ = 0;
    mutable std::uint32_t capacity_ = 0;
};
