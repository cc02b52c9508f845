#pragma once

#include "util/json.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>
#include <vector>

// The field changes of one patch, in the order they were given. Setting a key again
// replaces its value in place. A null value clears the field.
class FieldChanges
{
public:
    using Entry = std::pair<QString, Json>;
    using const_iterator = std::vector<Entry>::const_iterator;

    FieldChanges() = default;
    FieldChanges(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries) set(e.first, e.second);
    }

    FieldChanges& set(const QString& key, Json value)
    {
        for (Entry& e : entries_)
            if (e.first == key) {
                e.second = std::move(value);
                return *this;
            }
        entries_.emplace_back(key, std::move(value));
        return *this;
    }
    FieldChanges& set(const QString& key, const QString& text) { return set(key, toJson(text)); }
    FieldChanges& clear(const QString& key) { return set(key, Json()); }

    const Json* find(QStringView key) const
    {
        for (const Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // The changes that differ from what an editor started from: a save writes only the fields
    // the person changed, never one another device wrote meanwhile.
    FieldChanges differingFrom(const FieldChanges& start) const
    {
        FieldChanges out;
        for (const Entry& e : entries_)
            if (const Json* was = start.find(e.first); !was || *was != e.second) out.entries_.push_back(e);
        return out;
    }

    // From a JSON object, member by member.
    static FieldChanges fromJson(const JsonObject& object)
    {
        FieldChanges out;
        out.entries_.reserve(object.size());
        for (const auto& member : object) out.entries_.emplace_back(toQString(std::string_view(member.key())), member.value());
        return out;
    }

private:
    std::vector<Entry> entries_;
};
