#pragma once

// The stand-in server's large demo company (`--seed-demo=large`: 200 people, 6 bases, 20
// helicopters, five years of rosters, duties, missions, flights and forms), seeded once a
// program run, for the benchmarks whose cost must stay flat as the years grow. Its records are
// those the creator's device receives; a shorter history leaves out the days before a cut.

#include "demo_company.h"
#include "record_store.h"
#include "secrets.h"
#include "server.h"
#include "server_clock.h"

#include "model/sync_record.h"
#include "util/dates.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace DemoBench {

struct Company {
    QTemporaryDir dir;
    DevServer::SystemClock clock;
    std::unique_ptr<DevServer::Server> server;
    std::vector<DevServer::DemoUser> users;
    std::vector<SyncRecord> records;
    QDate today = QDate::currentDate();
};

inline Company& large()
{
    static const std::unique_ptr<Company> company = [] {
        auto out = std::make_unique<Company>();
        DevServer::ServerOptions options;
        options.dataDir = out->dir.path().toStdString();
        options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
        out->server = std::make_unique<DevServer::Server>(std::move(options), out->clock);
        out->users = DevServer::DemoCompany::seed(*out->server, DevServer::DemoSize::large);
        std::vector<DevServer::StoredRecord> stored;
        {
            auto db = out->server->database().lock();
            stored = DevServer::RecordStore::changedSince(db, 0, std::numeric_limits<std::size_t>::max());
        }
        out->records.reserve(stored.size());
        for (DevServer::StoredRecord& record : stored) out->records.push_back(SyncRecord::fromJson(Json(std::move(record).toJson())));
        return out;
    }();
    return *company;
}

// The id of a demo user ("olga.office", "marco.pilot").
inline QString userId(std::string_view username)
{
    for (const DevServer::DemoUser& user : large().users)
        if (user.username == username) return QString::fromStdString(user.userId);
    throw std::runtime_error("The demo company has no user " + std::string(username));
}

// The records without the days before `daysBefore` days ago: the dated records of those days
// (rosters, duties, day states, recorded flights, messages) and what belongs to their duties.
inline std::vector<SyncRecord> since(int daysBefore)
{
    const QString cut = isoDate(large().today.addDays(-daysBefore));
    // Messages, forms and recordings by when they were made; the others by their day.
    const auto dayOf = [](const SyncRecord& record) {
        static const QHash<QString, QString> madeAt{{QStringLiteral("chatMessage"), QStringLiteral("at")},
                                                    {QStringLiteral("preMission"), QStringLiteral("createdAt")},
                                                    {QStringLiteral("form"), QStringLiteral("createdAt")},
                                                    {QStringLiteral("flightLog"), QStringLiteral("t.engineOn")}};
        return record.str(madeAt.value(record.type, QStringLiteral("date"))).value_or(QString()).left(10);
    };
    QSet<QString> dropped;
    for (const SyncRecord& record : large().records)
        if (record.type == QStringLiteral("duty") && dayOf(record) < cut) dropped.insert(record.id);
    std::vector<SyncRecord> out;
    for (const SyncRecord& record : large().records) {
        const QString day = dayOf(record);
        if (!day.isEmpty() && day < cut) continue;
        if (dropped.contains(record.str(QStringLiteral("dutyId")).value_or(QString()))) continue;
        out.push_back(record);
    }
    return out;
}

} // namespace DemoBench
