// The personal roster feed: GET /api/calendar gives the signed-in person the address of their
// feed, POST /api/calendar/renew replaces its secret (the old address stops working), and
// GET /calendar/<secret>.ics serves the feed to a subscribing calendar, which has no sign-in.
//
// The secret is never stored: the server keeps a random key, the secret is an HMAC of that key
// over the person and a generation number, and the lookup goes by the secret's digest.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/secrets.h"
#include "store/store_lookup.h"

#include "model/base.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roster.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QTimeZone>


#include <algorithm>

namespace DevServer {

namespace {

std::string calendarKey(LockedDb& db)
{
    if (std::optional<std::string> key = readMeta(db, "calendarKey")) return *key;
    const std::string key = Secrets::newToken();
    writeMeta(db, "calendarKey", key);
    return key;
}

std::string feedGeneration(LockedDb& db, const std::string& userId)
{
    return readMeta(db, "calendarGen:" + userId).value_or("0");
}

std::string feedSecret(LockedDb& db, const std::string& userId)
{
    const std::string key = calendarKey(db);
    const QByteArray message = QByteArray::fromStdString(userId + '\x1f' + feedGeneration(db, userId));
    const QByteArray mac =
        QMessageAuthenticationCode::hash(message, QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    return mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string secretDigestKey(std::string_view secret)
{
    const QByteArray digest = QByteArray::fromStdString(Secrets::tokenDigest(secret));
    return "calendarFeed:" + digest.toHex().toStdString();
}

// The secret of the person's feed, filed under its digest so that the feed route finds them.
std::string currentSecret(LockedDb& db, const std::string& userId)
{
    const std::string secret = feedSecret(db, userId);
    writeMeta(db, secretDigestKey(secret), userId);
    return secret;
}

std::string hostOf(const Request& request)
{
    std::string host = request.header("host");
    return host.empty() ? std::string("localhost") : host;
}

std::string icsText(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ';' || c == ',') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c != '\r') out += c;
    }
    return out;
}

std::string compactDay(const QString& iso)
{
    QString day = iso.left(10);
    day.remove(u'-');
    return day.toStdString();
}

std::string nextDay(const QString& iso)
{
    const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
    return date.isValid() ? date.addDays(1).toString(QStringLiteral("yyyyMMdd")).toStdString() : compactDay(iso);
}

// One all-day event per rostered day of the person.
std::string feedOf(LockedDb& db, const QString& userId, std::int64_t nowMillis)
{
    const StoreLookup lookup(db);
    QList<Roster> rosters;
    for (const SyncRecord* rec : lookup.ofType(Roster::recordType))
        if (!rec->isDeleted() && Roster(*rec).includes(userId) && rec->str("date")) rosters.append(Roster(*rec));
    std::sort(rosters.begin(), rosters.end(),
              [](const Roster& a, const Roster& b) { return a.record().str("date") < b.record().str("date"); });
    const std::string stamp =
        QDateTime::fromMSecsSinceEpoch(nowMillis, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
    std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brenvalda//Roster//EN\r\nCALSCALE:GREGORIAN\r\n"
                      "X-WR-CALNAME:Roster\r\n";
    for (const Roster& roster : rosters) {
        const QString date = roster.record().str("date").value_or(QString());
        const std::optional<Base> base = Lookups::base(lookup, roster.record().str("baseId"));
        QString summary = base ? base->name() : QStringLiteral("Duty");
        if (!roster.shiftLabel().isEmpty()) summary += QStringLiteral(" · ") + roster.shiftLabel();
        if (roster.phoneUserId() == userId) summary += QStringLiteral(" · base phone");
        out += "BEGIN:VEVENT\r\nUID:" + icsText(roster.id().toStdString()) + "@brenvalda\r\nDTSTAMP:" + stamp +
               "\r\nDTSTART;VALUE=DATE:" + compactDay(date) + "\r\nDTEND;VALUE=DATE:" + nextDay(date) +
               "\r\nSUMMARY:" + icsText(summary.toStdString()) + "\r\nEND:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

JsonObject linkAnswer(const Request& request, const std::string& secret)
{
    const std::string path = "/calendar/" + secret + ".ics";
    JsonObject answer;
    answer["url"] = "http://" + hostOf(request) + path;
    answer["webcal"] = "webcal://" + hostOf(request) + path;
    return answer;
}

} // namespace

void addCalendarRoutes(Routes& routes, Server& server)
{
    routes.get("/api/calendar", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        return Reply::json(linkAnswer(request, currentSecret(db, request.signedIn().userId)));
    });
    routes.post("/api/calendar/renew", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string& userId = request.signedIn().userId;
        writeMeta(db, secretDigestKey(feedSecret(db, userId)), "");
        const std::string next = std::to_string(std::stoll(feedGeneration(db, userId)) + 1);
        writeMeta(db, "calendarGen:" + userId, next);
        return Reply::json(linkAnswer(request, currentSecret(db, userId)));
    });
    routes.get(R"(/calendar/([A-Za-z0-9_-]{20,100})\.ics)", RouteAccess::open, [&server](const Request& request) {
        const std::string secret = request.pathPart(1);
        auto db = server.database().lock();
        const std::optional<std::string> userId = readMeta(db, secretDigestKey(secret));
        // A renewed secret is no longer filed; a filed one must still be the person's current one.
        if (!userId || userId->empty() || feedSecret(db, *userId) != secret) throw HttpError(404, "no such calendar");
        return Reply::bytes(feedOf(db, QString::fromStdString(*userId), server.clock().nowMillis()),
                            "text/calendar; charset=utf-8");
    });
}

} // namespace DevServer
