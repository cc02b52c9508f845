// Each person's identity and health card, kept on the server only: GET /api/id-card/<person|me>
// gives the card's status, GET /api/id-card/<person|me>/<front|rear|health> a photo; the person
// alone changes their own card (PUT of a photo or the number, reading the number or the tax code
// from the stored photo, DELETE). The office, people managers and the check-in desk read others'
// cards.
//
// What a card says is read off its photo by the text recogniser and the card reader of the
// program itself, outside the database lock (reading a photo takes a good part of a second).

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/id_cards.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/store_lookup.h"

#include "line/terminal.h"
#include "model/access.h"
#include "model/person.h"
#include "personnel/id_card.h"

#include "text_recognition.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace DevServer {

namespace {

// 12u << 20 is 12,582,912 bytes. The limit is compared with the raw JPEG; the base64 text that
// storePhoto keeps is about a third longer.
constexpr std::size_t idCardMaxPhotoBytes = 12u << 20;

// What is stored of a card besides its photos, kept as one JSON text per person. An empty number
// means that none is known. The tax code is what was last read off the health card and has no
// typed counterpart here.
struct IdCardStored {
    std::string number;
    // True when the number came from the photo reader; storeNumber sets it back to false, as a
    // typed number replaces a read one.
    bool numberAuto = false;
    std::string taxCodeRead;
};

// The keys of the meta table. For a person "u1" the card is at "idCard:u1" and the front photo at
// "idCardPhoto:u1:front", so a photo can be replaced or emptied without rewriting the card.
std::string idCardKey(const std::string& userId) { return "idCard:" + userId; }
std::string idCardPhotoKey(const std::string& userId, const std::string& side) { return "idCardPhoto:" + userId + ":" + side; }

// Reads leniently: a missing entry, an empty text, unreadable JSON or a member of the wrong type
// leaves the defaults standing, so a person without a card is answered like one with an empty
// card.
IdCardStored idCardRead(LockedDb& db, const std::string& userId)
{
    IdCardStored card;
    const std::optional<std::string> text = readMeta(db, idCardKey(userId));
    if (!text || text->empty()) return card;
    const std::optional<Json> value = JsonText::tryParse(*text);
    if (!value || !value->is_object()) return card;
    const JsonObject& o = value->as_object();
    if (const Json* n = o.if_contains("number"); n && n->is_string()) card.number = std::string(n->as_string());
    if (const Json* a = o.if_contains("numberAuto"); a && a->is_bool()) card.numberAuto = a->as_bool();
    if (const Json* t = o.if_contains("taxCodeRead"); t && t->is_string()) card.taxCodeRead = std::string(t->as_string());
    return card;
}

// Writes all three members over the stored ones. Callers therefore load the card with idCardRead
// under the same lock, change what they mean to and write it back; a freshly made IdCardStored
// would wipe the rest.
void idCardWrite(LockedDb& db, const std::string& userId, const IdCardStored& card)
{
    JsonObject o;
    o["number"] = card.number;
    o["numberAuto"] = card.numberAuto;
    o["taxCodeRead"] = card.taxCodeRead;
    writeMeta(db, idCardKey(userId), JsonText::serializeStd(Json(o)));
}

// An empty text counts as no photo, because the DELETE routes write "" in place of removing the
// entry.
bool idCardHasPhoto(LockedDb& db, const std::string& userId, const std::string& side)
{
    const std::optional<std::string> data = readMeta(db, idCardPhotoKey(userId, side));
    return data && !data->empty();
}

JsonObject idCardStatus(LockedDb& db, const std::string& userId)
{
    const IdCardStored card = idCardRead(db, userId);
    const bool front = idCardHasPhoto(db, userId, "front");
    const bool rear = idCardHasPhoto(db, userId, "rear");
    JsonObject status;
    status["front"] = front;
    status["rear"] = rear;
    status["number"] = card.number;
    // An automatic mark without a number would mean nothing, so it is reported only beside one.
    status["numberAuto"] = card.numberAuto && !card.number.empty();
    // The health card does not count towards completeness: front, rear and a number are enough.
    status["complete"] = front && rear && !card.number.empty();
    status["health"] = idCardHasPhoto(db, userId, "health");
    status["taxCodeRead"] = card.taxCodeRead;
    return status;
}

// The card read off a photo; nothing when the photo shows no text or is no picture.
IdCardData idCardReadPhoto(const std::string& jpeg, const QDate& today)
{
    // The format is named, so the bytes are decoded as a JPEG whatever else they might look like.
    // The start bytes are all that was checked on upload, so a damaged picture can still fail here
    // and then gives an empty result, not an error.
    const QImage picture = QImage::fromData(QByteArray::fromStdString(jpeg), "JPEG");
    if (picture.isNull()) return {};
    try {
        return IdCardData::parse(TextRecognition::read(picture), today);
    } catch (const TextRecognition::Unavailable& e) {
        // A missing recogniser is the server's condition and not the photo's, hence 503 and not
        // the 422 of an unreadable number.
        throw HttpError(503, std::string("this server cannot read photos: ") + e.what());
    }
}

// The day is taken from the server's clock in UTC, so around midnight it can differ from the local
// day.
QDate idCardToday(Server& server) { return QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), Qt::UTC).date(); }

// Turns the path part into the person whose card is meant; part is the number of the capture
// group. "me" and the caller's own id pass without a look at rights, anything else needs the right
// to see others' cards.
std::string idCardOwnerOf(LockedDb& db, const Request& request, std::size_t part)
{
    const std::string caller = request.signedIn().userId;
    const std::string who = request.pathPart(part);
    if (who == "me" || who == caller) return caller;
    // Another person's card: the office, people managers and the check-in desk.
    const StoreLookup lookup(db);
    requireRight(lookup, request, [](const Person& viewer) { return viewer.isSecretary() || PersonTerminal::canWorkTerminal(viewer); },
                 "you may not see this ID card");
    // Looked up after the right was checked, so a caller without it gets the same refusal whether
    // or not the id exists.
    const SyncRecord* person = lookup.get(QString::fromStdString(who));
    if (!person || person->type != Person::recordType) throw HttpError(404, "no such person");
    return who;
}

// Undoes the base64 of storePhoto. An empty result stands for no photo, and the callers turn it
// into their 404.
std::string idCardPhotoOf(LockedDb& db, const std::string& userId, const std::string& side)
{
    const std::optional<std::string> data = readMeta(db, idCardPhotoKey(userId, side));
    if (!data || data->empty()) return {};
    return QByteArray::fromBase64(QByteArray::fromStdString(*data)).toStdString();
}

} // namespace

// Checks in the order side, empty, size, format, and writes nothing unless all pass. A new photo
// replaces that side's old one but leaves the number and the tax code as they were; they change
// when they are read again or typed.
void IdCards::storePhoto(LockedDb& db, const std::string& userId, const std::string& side, const std::string& jpeg)
{
    if (side != "front" && side != "rear" && side != "health") throw HttpError(404, "no such side of a card");
    if (jpeg.empty()) throw HttpError(400, "the photo is empty");
    if (jpeg.size() > idCardMaxPhotoBytes) throw HttpError(413, "the photo is larger than 12 MB");
    // A JPEG starts with the bytes FF D8. The length is tested first so that the indexing stays in
    // range, and the casts matter because a signed char holding FF is -1 and would never equal
    // 0xFF.
    if (jpeg.size() < 3 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8) throw HttpError(415, "the photo must be a JPEG image");
    writeMeta(db, idCardPhotoKey(userId, side), QByteArray::fromStdString(jpeg).toBase64().toStdString());
}

// Stores a number typed by hand. Blanks at both ends go before the length is measured, and an
// empty text is accepted and clears the number.
void IdCards::storeNumber(LockedDb& db, const std::string& userId, const std::string& number)
{
    const QString trimmed = QString::fromStdString(number).trimmed();
    if (trimmed.size() > 40) throw HttpError(400, "\"number\" is too long");
    IdCardStored card = idCardRead(db, userId);
    card.number = trimmed.toStdString();
    card.numberAuto = false;
    idCardWrite(db, userId, card);
}

void addIdCardRoutes(Routes& routes, Server& server)
{
    // Each pattern is one capture group, so its number depends on the route: with person in front
    // the side is part 2, while behind the fixed "me" it is part 1.
    static const std::string person = R"(([A-Za-z0-9:_-]+))";
    static const std::string side = R"((front|rear|health))";
    routes.get("/api/id-card/" + person, RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        return Reply::json(idCardStatus(db, idCardOwnerOf(db, request, 1)));
    });
    routes.get("/api/id-card/" + person + "/" + side, RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string owner = idCardOwnerOf(db, request, 1);
        const std::string bytes = idCardPhotoOf(db, owner, request.pathPart(2));
        if (bytes.empty()) throw HttpError(404, "no photo");
        return Reply::bytes(bytes, "image/jpeg");
    });
    routes.put(
        "/api/id-card/me/" + side, RouteAccess::signedIn,
        [&server](const Request& request) {
            const std::string me = request.signedIn().userId;
            auto db = server.database().lock();
            IdCards::storePhoto(db, me, request.pathPart(1), request.body());
            return Reply::json(idCardStatus(db, me));
        },
        BodyKind::blob);
    routes.put("/api/id-card/me/number", RouteAccess::signedIn, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const Json* n = body.if_contains("number");
        if (!n || !n->is_string()) throw HttpError(400, "\"number\" must be a text");
        const std::string me = request.signedIn().userId;
        auto db = server.database().lock();
        IdCards::storeNumber(db, me, std::string(n->as_string()));
        return Reply::json(idCardStatus(db, me));
    });
    routes.post("/api/id-card/me/read-number", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string me = request.signedIn().userId;
        std::string front;
        {
            // The lock lives only in this block, which copies the photo out. The slow reading
            // below then runs while other requests can use the database.
            auto db = server.database().lock();
            front = idCardPhotoOf(db, me, "front");
        }
        if (front.empty()) throw HttpError(404, "there is no photo of the front");
        const std::optional<QString> read = idCardReadPhoto(front, idCardToday(server)).documentNumber;
        if (!read || read->isEmpty()) throw HttpError(422, "no card number could be read from the photo");
        auto db = server.database().lock();
        // Loaded again under the second lock: the card may have changed while the photo was being
        // read, and an older copy written back would undo that.
        IdCardStored card = idCardRead(db, me);
        card.number = read->toStdString();
        card.numberAuto = true;
        idCardWrite(db, me, card);
        return Reply::json(idCardStatus(db, me));
    });
    routes.post("/api/id-card/me/read-tax-code", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string me = request.signedIn().userId;
        std::string health;
        {
            auto db = server.database().lock();
            health = idCardPhotoOf(db, me, "health");
        }
        if (health.empty()) throw HttpError(404, "there is no photo of the health card");
        const std::optional<QString> read = idCardReadPhoto(health, idCardToday(server)).fiscalCode;
        auto db = server.database().lock();
        IdCardStored card = idCardRead(db, me);
        // Unlike the card number, a code that could not be read is no error: the empty text
        // replaces an earlier reading, and the answer's taxCodeRead shows that nothing was found.
        card.taxCodeRead = read ? read->toStdString() : std::string();
        idCardWrite(db, me, card);
        return Reply::json(idCardStatus(db, me));
    });
    // Empties front, rear and number. The health photo and the tax code read from it stay, as they
    // have their own DELETE below.
    routes.del("/api/id-card/me", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string me = request.signedIn().userId;
        auto db = server.database().lock();
        writeMeta(db, idCardPhotoKey(me, "front"), "");
        writeMeta(db, idCardPhotoKey(me, "rear"), "");
        IdCardStored card = idCardRead(db, me);
        card.number.clear();
        card.numberAuto = false;
        idCardWrite(db, me, card);
        return Reply::json(idCardStatus(db, me));
    });
    // New people from a photo of their card: the office and people managers only.
    routes.post(
        "/api/office/id-card", RouteAccess::signedIn,
        guarded(server,
                {[](const Person& me) { return me.isSecretary() || me.canManagePeople(); },
                 "only the office and people managers may read identity cards"},
                [&server](const Request& request) {
            // The same three checks as in storePhoto, repeated because this photo belongs to
            // nobody yet: it is read and the data goes back in the answer, with nothing stored.
            const std::string& body = request.body();
            if (body.empty()) throw HttpError(400, "the photo is empty");
            if (body.size() > idCardMaxPhotoBytes) throw HttpError(413, "the photo is larger than 12 MB");
            if (body.size() < 3 || uchar(body[0]) != 0xFF || uchar(body[1]) != 0xD8) throw HttpError(415, "the photo must be a JPEG image");
            return Reply::json(JsonObject{{"data", idCardReadPhoto(body, idCardToday(server)).toJson()}});
        }));
    routes.del("/api/id-card/me/health", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string me = request.signedIn().userId;
        auto db = server.database().lock();
        writeMeta(db, idCardPhotoKey(me, "health"), "");
        IdCardStored card = idCardRead(db, me);
        // The code goes with the photo it was read from; number and numberAuto are written back
        // unchanged.
        card.taxCodeRead.clear();
        idCardWrite(db, me, card);
        return Reply::json(idCardStatus(db, me));
    });
}

} // namespace DevServer
