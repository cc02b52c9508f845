#pragma once

// The stand-in server's large demo company (`--seed-demo=large`: 200 people, 6 bases, 20
// helicopters, five years of rosters, duties, missions, flights and forms), seeded once a
// program run, for the benchmarks whose cost must stay flat as the years grow. Its records are
// those the creator's device receives; a shorter history leaves out the days before a cut.

#include "demo/demo_company.h"
#include "http/server_clock.h"
#include "server.h"
#include "store/record_store.h"
#include "store/secrets.h"

#include "model/sync_record.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "util/dates.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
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

// The company's server listening on loopback, from the first call on.
inline DevServer::Server& listening()
{
    static DevServer::Server& server = []() -> DevServer::Server& {
        large().server->listen("127.0.0.1", 0);
        return *large().server;
    }();
    return server;
}

// The id of a demo user ("olga.office", "marco.pilot").
inline QString userId(std::string_view username)
{
    for (const DevServer::DemoUser& user : large().users)
        if (user.username == username) return QString::fromStdString(user.userId);
    throw std::runtime_error("The demo company has no user " + std::string(username));
}

// The day a record belongs to, empty for those of no day: messages, forms and recordings by
// when they were made, the others by their day.
inline QString dayOf(const SyncRecord& record)
{
    static const QHash<QString, QString> madeAt{{QStringLiteral("chatMessage"), QStringLiteral("at")},
                                                {QStringLiteral("preMission"), QStringLiteral("createdAt")},
                                                {QStringLiteral("form"), QStringLiteral("createdAt")},
                                                {QStringLiteral("flightLog"), QStringLiteral("t.engineOn")}};
    return record.str(madeAt.value(record.type, QStringLiteral("date"))).value_or(QString()).left(10);
}

// The records without the days before `daysBefore` days ago: the dated records of those days
// (rosters, duties, day states, recorded flights, messages) and what belongs to their duties.
inline std::vector<SyncRecord> since(int daysBefore)
{
    const QString cut = isoDate(large().today.addDays(-daysBefore));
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

// Five years again before the large company's five, 261 weeks earlier so that weekdays stay:
// each record of a day up to today (as since() dates them) and what belongs to its duties, under new ids, with
// every reference to a copied record and every date moved along. Ids inside keys ("patient:…",
// "aboard.…") are moved as well.
inline const std::vector<SyncRecord>& tenYears()
{
    static const std::vector<SyncRecord> out = [] {
        constexpr int shiftDays = -261 * 7;
        const QString today = isoDate(large().today);
        const std::vector<SyncRecord>& all = large().records;
        QHash<QString, QString> ids;
        for (const SyncRecord& record : all)
            if (const QString day = dayOf(record); !day.isEmpty() && day <= today) ids.insert(record.id, record.id + QStringLiteral("-5y"));
        for (const SyncRecord& record : all)
            if (const auto duty = record.str(QStringLiteral("dutyId")); duty && ids.contains(*duty) && !ids.contains(record.id))
                ids.insert(record.id, record.id + QStringLiteral("-5y"));
        const auto moveToken = [&](const QString& token) { return ids.value(token, token); };
        const auto moveText = [&](const QString& text) -> QString {
            if (const auto it = ids.constFind(text); it != ids.constEnd()) return *it;
            if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-')
                if (const auto day = tryParseIsoDay(text.left(10))) return isoDate(day->addDays(shiftDays)) + text.mid(10);
            if (!text.contains(u':') && !text.contains(u'.')) return text;
            QString out;
            QString token;
            for (const QChar c : text) {
                if (c == u':' || c == u'.') {
                    out += moveToken(token) + c;
                    token.clear();
                } else {
                    token += c;
                }
            }
            return out + moveToken(token);
        };
        const std::function<Json(const Json&)> move = [&](const Json& value) -> Json {
            if (value.is_string()) return toJson(moveText(toQString(value.as_string())));
            if (value.is_array()) {
                JsonArray list;
                for (const Json& item : value.as_array()) list.push_back(move(item));
                return list;
            }
            if (value.is_object()) {
                JsonObject map;
                for (const auto& [key, item] : value.as_object())
                    map[moveText(toQString(std::string_view(key))).toStdString()] = move(item);
                return map;
            }
            return value;
        };
        std::vector<SyncRecord> out = all;
        for (const SyncRecord& record : all)
            if (ids.contains(record.id)) out.push_back(SyncRecord::fromJson(move(record.toJson())));
        return out;
    }();
    return out;
}

// The program's services on a store in the folder, with the given protected storage.
inline std::unique_ptr<AppServices> programServices(const QString& folder, SecretStore& secrets,
                                                    std::function<void()> whileStoreLoads = {})
{
    return std::make_unique<AppServices>(AppServicesOptions{.databasePath = folder + QStringLiteral("/brenvalda_ops.db"),
                                                            .cacheFolder = folder + QStringLiteral("/offline"),
                                                            .secrets = &secrets,
                                                            .watchPlatform = false,
                                                            .whileStoreLoads = std::move(whileStoreLoads)});
}

// Every record, none left out by its day.
constexpr int kEveryDay = std::numeric_limits<int>::max();

// A store holding the company's records of the last `daysBefore` days (as since() cuts them),
// signed in as the demo user; one for each user and history a program run, since filling a
// store of the years takes a while.
inline Repo& store(std::string_view username, int daysBefore)
{
    struct Store {
        QTemporaryDir dir;
        std::unique_ptr<Repo> repo;
    };
    static std::map<std::pair<std::string, int>, Store> stores;
    Store& s = stores[{std::string(username), daysBefore}];
    if (!s.repo) {
        s.repo = std::make_unique<Repo>(RepoOptions{.path = s.dir.filePath(QStringLiteral("store.db"))});
        s.repo->mergeRemote(daysBefore == kEveryDay ? large().records : since(daysBefore));
        s.repo->setUser(userId(username));
        s.repo->flush();
        QCoreApplication::processEvents();
    }
    return *s.repo;
}

} // namespace DemoBench
