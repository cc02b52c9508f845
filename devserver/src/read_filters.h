#pragma once

// Which stored records a signed-in user is served: records with a restricted audience (medical
// sheets, votes while secret) get a filter for their type when their feature arrives. A type
// without a filter is served to every signed-in user.

#include "model/person.h"
#include "model/record_lookup.h"
#include "model/sync_record.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace DevServer {

struct ReadRequest {
    const SyncRecord& record;
    const QString& readerId;
    // The person of the reader's "user" record, when there is one.
    const std::optional<Person>& reader;
    const RecordLookup& lookup;
    // The server's time; the real clock when not given.
    std::optional<QDateTime> now = std::nullopt;
};

using ReadFilter = std::function<bool(const ReadRequest&)>;
// The keys of a served record that the reader must not get.
using FieldMask = std::function<QStringList(const ReadRequest&)>;

class ReadFilters {
public:
    // The filters of this server.
    static const ReadFilters& standard();

    void add(const QString& type, ReadFilter filter);
    bool empty() const { return rows_.isEmpty(); }
    bool has(const QString& type) const { return rows_.contains(type); }
    bool visible(const ReadRequest& request) const;

    // Records served without some of their fields, depending on the reader.
    void addFieldMask(const QString& type, FieldMask mask);
    bool masks(const QString& type) const { return masks_.contains(type); }
    QStringList hiddenFields(const ReadRequest& request) const;

    // Whether records of the type must be read to be served: a type with neither a filter nor
    // a mask goes out as it is stored.
    bool reads(const QString& type) const { return has(type) || masks(type); }

private:
    QHash<QString, ReadFilter> rows_;
    QHash<QString, FieldMask> masks_;
};

} // namespace DevServer
