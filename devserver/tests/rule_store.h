#pragma once

// A small store for the server's write and read rules, judged as the server judges a post:
// the writer is the person of their "user" record as stored, a patch is stamped by its writer
// and merged into the stored record. Rule tables read as (who, what, expected refusal).

#include "rules/read_filters.h"
#include "rules/write_rules.h"

#include "model/hlc.h"
#include "model/memory_lookup.h"
#include "model/patch_builder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <optional>
#include <string>
#include <vector>

namespace DevServer::Testing {

class RuleStore {
public:
    // 2024-05-01T07:30:00Z, a Wednesday.
    static constexpr qint64 nowMillis = 1714548600000;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMillis, QTimeZone::utc()); }

    // A stored record, written long before the patches that are judged; the author defaults to
    // the office, so that no field looks written by the person a rule asks about.
    void put(const QString& type, const QString& id, const FieldChanges& fields, const QString& author = QStringLiteral("u-office"))
    {
        PatchBuilder builder(storeClock_, author);
        lookup.put(builder.patchAt(nowMillis - 86'400'000, type, id, fields));
    }

    // A person ("user" record "u-" + name) with roles and further fields.
    QString person(const QString& name, const QStringList& roles, FieldChanges fields = {})
    {
        JsonArray list;
        for (const QString& role : roles) list.emplace_back(toJson(role));
        fields.set(QStringLiteral("roles"), Json(std::move(list)));
        fields.set(QStringLiteral("firstName"), name);
        const QString id = QStringLiteral("u-") + name;
        put(Person::recordType, id, fields);
        return id;
    }

    std::optional<Person> personOf(const QString& id) const
    {
        const SyncRecord* record = lookup.get(id);
        if (!record || record->type != Person::recordType || record->isDeleted()) return std::nullopt;
        return Person(*record);
    }

    // Why the server refuses the writer's patch; "" when it takes it.
    QString refusal(const QString& writerId, const QString& type, const QString& id, const FieldChanges& changes)
    {
        PatchBuilder builder(patchClock_, writerId);
        const SyncRecord patch = builder.patchAt(nowMillis, type, id, changes);
        const SyncRecord* stored = lookup.get(id);
        return WriteRules::standard().refusal(patch, stored, writerId, personOf(writerId), lookup, now());
    }

    // What the reader is served of a stored record.
    ReadDecision served(const QString& readerId, const QString& id) const
    {
        const SyncRecord* record = lookup.get(id);
        EXPECT_TRUE(record) << qPrintable(id);
        if (!record) return ReadDecision::none();
        return ReadFilters::standard().decide({*record, readerId, personOf(readerId), lookup, now()});
    }

    MemoryLookup lookup{{}, [] { return nowMillis; }};

private:
    HlcClock storeClock_{QStringLiteral("store"), [] { return nowMillis; }};
    HlcClock patchClock_{QStringLiteral("device"), [] { return nowMillis; }};
};

// One forged or rightful patch: who writes what, and the refusal expected ("" for taken).
struct WriteCase {
    const char* name;
    const char* writer;
    QString type;
    QString id;
    FieldChanges changes;
    std::string refusal;
};

inline void expectWriteCases(RuleStore& store, const std::vector<WriteCase>& cases)
{
    for (const WriteCase& c : cases)
        EXPECT_EQ(store.refusal(QStringLiteral("u-") + QString::fromLatin1(c.writer), c.type, c.id, c.changes).toStdString(),
                  c.refusal)
            << c.name;
}

// One read: who reads which record, and whether it is served (and without which fields).
struct ReadCase {
    const char* name;
    const char* reader;
    QString id;
    bool served;
    QStringList withheld = {};
};

// Each case also holds the rule to what it says of the reader: one it names as seeing every
// record of the type is served this one whole.
inline void expectReadCases(const RuleStore& store, const std::vector<ReadCase>& cases)
{
    for (const ReadCase& c : cases) {
        const QString readerId = QStringLiteral("u-") + QString::fromLatin1(c.reader);
        const ReadDecision got = store.served(readerId, c.id);
        EXPECT_EQ(got.served, c.served) << c.name;
        if (c.served) {
            EXPECT_EQ(got.withheld, c.withheld) << c.name;
        }
        if (const SyncRecord* record = store.lookup.get(c.id);
            record && ReadFilters::standard().seesEvery(record->type, store.personOf(readerId))) {
            EXPECT_EQ(got, ReadDecision::whole()) << c.name << ": the reader is said to see every record whole";
        }
    }
}

} // namespace DevServer::Testing
