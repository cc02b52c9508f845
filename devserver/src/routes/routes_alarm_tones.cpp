// The company's alarm tones: the five built-in tones, each replaceable by a sound file by a
// people manager. GET /api/alarm-tones lists them, PUT and DELETE /api/alarm-tones/<id>
// replace a tone or put it back, GET /api/alarm-tones/<id> gives the file a tone plays: the
// company's, or the built-in sound.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/store_lookup.h"

#include "duty/alarm_tones.h"
#include "model/access.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>


namespace DevServer {

namespace {

constexpr std::size_t kMaxToneBytes = 5u << 20;

std::string toneOf(const Request& request)
{
    const std::string id = request.pathPart(1);
    if (!AlarmTones::byId(QString::fromStdString(id))) throw HttpError(404, "no such tone");
    return id;
}

// The right of the routes that change the company's tones.
RouteRight alarmTonesManagerRight()
{
    return {[](const Person& me) { return AlarmToneRules::canReplace(me); }, "only people managers may change the company's tones"};
}

// The stored description of a replaced tone: name, version, ext.
std::optional<JsonObject> replaced(LockedDb& db, const std::string& id)
{
    const std::optional<std::string> text = readMeta(db, "alarmTone:" + id);
    if (!text || text->empty()) return std::nullopt;
    std::optional<Json> value = JsonText::tryParse(*text);
    if (!value || !value->is_object()) return std::nullopt;
    return value->as_object();
}

// The last version a replacement of the tone was given (0: never replaced).
std::int64_t lastVersion(LockedDb& db, const std::string& id)
{
    std::int64_t last = 0;
    if (const std::optional<std::string> text = readMeta(db, "alarmToneVersion:" + id); text && !text->empty())
        last = QString::fromStdString(*text).toLongLong();
    // Replacements stored before the counter was kept.
    if (const std::optional<JsonObject> custom = replaced(db, id))
        if (const Json* v = custom->if_contains("version"); v && v->is_int64()) last = std::max<std::int64_t>(last, v->as_int64());
    return last;
}

JsonObject toneList(LockedDb& db)
{
    JsonArray tones;
    for (const AlarmTone& tone : AlarmTones::all()) {
        JsonObject entry;
        entry["id"] = tone.id.toStdString();
        entry["name"] = tone.label.toStdString();
        entry["custom"] = false;
        entry["version"] = 0;
        entry["ext"] = "wav";
        if (const std::optional<JsonObject> custom = replaced(db, tone.id.toStdString())) {
            entry["name"] = custom->at("name");
            entry["custom"] = true;
            entry["version"] = custom->at("version");
            entry["ext"] = custom->at("ext");
        }
        tones.push_back(std::move(entry));
    }
    JsonObject answer;
    answer["tones"] = std::move(tones);
    return answer;
}

} // namespace

void addAlarmToneRoutes(Routes& routes, Server& server)
{
    routes.get("/api/alarm-tones", RouteAccess::signedIn, [&server](const Request&) {
        auto db = server.database().lock();
        return Reply::json(toneList(db));
    });
    routes.get(R"(/api/alarm-tones/([a-z0-9]+))", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string id = toneOf(request);
        auto db = server.database().lock();
        const std::optional<JsonObject> custom = replaced(db, id);
        const std::optional<std::string> data = custom ? readMeta(db, "alarmToneData:" + id) : std::nullopt;
        if (!custom || !data || data->empty()) {
            // Devices fetch every tone the list names, the built-in ones under version 0.
            Reply reply = Reply::bytes(AlarmTones::wav(QString::fromStdString(id)).toStdString(), "audio/wav");
            reply.headers.emplace_back("x-tone-ext", "wav");
            reply.headers.emplace_back("x-tone-version", "0");
            return reply;
        }
        Reply reply = Reply::bytes(QByteArray::fromBase64(QByteArray::fromStdString(*data)).toStdString(), "application/octet-stream");
        // The device names its cached file after them.
        if (const Json* ext = custom->if_contains("ext"); ext && ext->is_string())
            reply.headers.emplace_back("x-tone-ext", std::string(ext->as_string()));
        reply.headers.emplace_back("x-tone-version", JsonText::serializeStd(custom->at("version")));
        return reply;
    });
    routes.put(
        R"(/api/alarm-tones/([a-z0-9]+))", RouteAccess::signedIn,
        guarded(server, alarmTonesManagerRight(), [&server](const Request& request) {
            auto db = server.database().lock();
            const std::string id = toneOf(request);
            const QString file = QString::fromStdString(request.query("file")).trimmed();
            const QString ext = QFileInfo(file).suffix().toLower();
            if (file.isEmpty() || !(ext == u"wav" || ext == u"mp3" || ext == u"ogg" || ext == u"m4a"))
                throw HttpError(400, "the sound must be a WAV, MP3, OGG or M4A file");
            // Only a label, but one devices show and may name files after: a plain name, as a manual's.
            if (file.contains(u'/') || file.contains(u'\\') || file.startsWith(u'.') || file.size() > 200 ||
                !RequestJson::isPlainText(file.toStdString()))
                throw HttpError(400, "the file name must be a plain name");
            if (request.body().empty()) throw HttpError(400, "the file is empty");
            if (request.body().size() > kMaxToneBytes) throw HttpError(413, "the sound file is larger than 5 MB");
            JsonObject custom;
            custom["name"] = file.toStdString();
            // Versions never repeat, across put-backs too: a device keeps its file under the version.
            const std::int64_t version = lastVersion(db, id) + 1;
            custom["version"] = version;
            writeMeta(db, "alarmToneVersion:" + id, std::to_string(version));
            custom["ext"] = ext.toStdString();
            writeMeta(db, "alarmToneData:" + id, QByteArray::fromStdString(request.body()).toBase64().toStdString());
            writeMeta(db, "alarmTone:" + id, JsonText::serializeStd(Json(custom)));
            return Reply::json(toneList(db));
        }),
        BodyKind::blob);
    routes.del(R"(/api/alarm-tones/([a-z0-9]+))", RouteAccess::signedIn,
               guarded(server, alarmTonesManagerRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string id = toneOf(request);
        writeMeta(db, "alarmTone:" + id, "");
        writeMeta(db, "alarmToneData:" + id, "");
        return Reply::json(toneList(db));
    }));
}

} // namespace DevServer
