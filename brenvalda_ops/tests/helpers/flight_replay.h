#pragma once

// Shared by the flight recorder tests and their crash helper: a byte feed that hands an NMEA
// log to Qt's NMEA source one second at a time, the log split into seconds, and the records
// of a pilot on duty with a helicopter and two landing sites.

#include "model/field_changes.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QIODevice>

#include <cstring>
#include <vector>

namespace FlightReplay {

// A sequential device whose bytes arrive when the test writes them.
class ByteFeed final : public QIODevice {
public:
    ByteFeed() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return buffer_.contains('\n') || QIODevice::canReadLine(); }
    void push(const QByteArray& bytes)
    {
        buffer_ += bytes;
        Q_EMIT readyRead();
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, buffer_.size());
        std::memcpy(data, buffer_.constData(), static_cast<size_t>(n));
        buffer_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray buffer_;
};

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(BRENVALDA_OPS_TEST_FIXTURES) + QStringLiteral("/flight/") + name;
}

inline QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Each entry holds the sentences of one second (a GGA and its RMC).
inline std::vector<QByteArray> nmeaSeconds(const QByteArray& log)
{
    std::vector<QByteArray> seconds;
    for (const QByteArray& line : log.split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        if (line.startsWith("$GPGGA") || seconds.empty()) seconds.emplace_back();
        seconds.back() += line + '\n';
    }
    return seconds;
}

// The mission log starts at 08:00:00 UTC on this day.
inline QDateTime missionStart() { return QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC); }

inline void put(RecordLookup& repo, const QString& type, const QString& id, const JsonObject& fields)
{
    repo.patch(type, id, FieldChanges::fromJson(fields));
}

// Pilot "u-pia" as commander of "duty-1" on the given day with helicopter "h-1" (I-BREN), the
// base pad "BASE" and the hospital roof "HOSP".
inline void seed(RecordLookup& repo, const QString& dutyDate)
{
    put(repo, "user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
    put(repo, "heliType", "ht-1", {{"name", "AW169"}});
    put(repo, "helicopter", "h-1", {{"registration", "I-BREN"}, {"typeId", "ht-1"}});
    put(repo, "landingSite", "site-base", {{"name", "Base Trento"}, {"code", "BASE"}, {"kind", "base"}, {"lat", 46.1}, {"lon", 11.12}});
    put(repo, "landingSite", "site-hosp", {{"name", "Ospedale Nord"}, {"code", "HOSP"}, {"kind", "hospital"}, {"lat", 46.18}, {"lon", 11.10}});
    put(repo, "duty", "duty-1", {{"date", dutyDate.toStdString()}, {"helicopterId", "h-1"},
                                 {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
}

} // namespace FlightReplay
