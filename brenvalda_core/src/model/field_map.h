#pragma once

#include "model/field_value.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A field key held once for the whole program: every record with that key points at the one
// copy, which is never freed, so a field pays a pointer for its key and the text stays valid
// as long as anything may read it. Reads like the QString it holds.
class InternedKey
{
public:
    struct Node
    {
        QString text;
        std::size_t hash; // FieldKey::hashOf(text)
    };

    // The empty key.
    InternedKey();
    explicit InternedKey(const QString& key);
    explicit InternedKey(QStringView key);
    static InternedKey fromUtf8(std::string_view utf8);

    const QString& text() const { return node_->text; }
    operator const QString&() const { return node_->text; }
    std::size_t hash() const { return node_->hash; }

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
    FieldKey(const InternedKey& key) : utf16_(key.text()) {}

    bool isLatin1() const { return isLatin1_; }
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
    bool isLatin1_ = false;
};

// The fields of a record in insertion order with lookup by key. Small records are scanned;
// larger ones keep a compact open-addressing index into the ordered entries.
class FieldMap
{
public:
    struct Entry
    {
        InternedKey key;
        FieldValue value;
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    FieldMap() = default;

    const FieldValue* find(FieldKey key) const;
    FieldValue* find(FieldKey key);
    bool contains(FieldKey key) const { return find(key) != nullptr; }

    // A new key goes to the end; an existing key keeps its place and gets the new value.
    FieldValue& set(const QString& key, FieldValue value);
    FieldValue& set(InternedKey key, FieldValue value);
    // Appends a key the map does not hold yet (decoding from a JSON object, whose keys are
    // unique), without looking it up first.
    void appendNew(InternedKey key, FieldValue value);
    void appendNew(const QString& key, FieldValue value) { appendNew(InternedKey(key), std::move(value)); }
    bool remove(FieldKey key);
    void clear();
    // Hands the entries over and leaves the map empty.
    std::vector<Entry> release();
    void reserve(std::size_t count);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool operator==(const FieldMap& other) const;

private:
    static constexpr std::size_t scanLimit = 8;
    qsizetype indexOf(FieldKey key) const;
    void rebuildIndex();
    void indexEntry(std::uint32_t position);
    std::size_t slotCount() const { return narrowSlots_.empty() ? wideSlots_.size() : narrowSlots_.size(); }
    std::uint32_t slotAt(std::size_t slot) const { return narrowSlots_.empty() ? wideSlots_[slot] : narrowSlots_[slot]; }

    std::vector<Entry> entries_;
    // Entry position + 1 per slot, 0 for a free slot; empty while the record is small. Two
    // bytes a slot while the record has fewer than 65 535 fields, four beyond.
    std::vector<std::uint16_t> narrowSlots_;
    std::vector<std::uint32_t> wideSlots_;
};
