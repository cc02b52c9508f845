#pragma once

#include "model/field_value.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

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
        QString key;
        FieldValue value;
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    FieldMap() = default;

    const FieldValue* find(FieldKey key) const;
    FieldValue* find(FieldKey key);
    bool contains(FieldKey key) const { return find(key) != nullptr; }

    // A new key goes to the end; an existing key keeps its place and gets the new value.
    FieldValue& set(const QString& key, FieldValue value);
    // Appends a key the map does not hold yet (decoding from a JSON object, whose keys are
    // unique), without looking it up first.
    void appendNew(QString key, FieldValue value);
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
