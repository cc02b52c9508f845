// Requests to the aviation authority: POST /api/authority/<request id>/send?name=<file> with
// the package PDF as body. Only the office sends, only a complete, confirmed request that is
// ready and not sent yet, and only once the server has a certified-mail (PEC) account. The
// stand-in delivers into its mail outbox (the PDF beside it in "pec/" of the data directory)
// and stamps "sentAt", "sentBy" and "sentTo" on the request, which the devices then sync.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "model/access.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/authority_fill.h"
#include "util/json.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace DevServer {

namespace {

// A plain base name ending in ".pdf": no folders, nothing hidden.
bool authorityRoutesPlainName(const std::string& name)
{
    // Five characters is the shortest possible name, as in "a.pdf"; ".pdf" alone has four.
    if (name.size() < 5 || name.size() > 200 || name.front() == '.') return false;
    // The case counts: "form.PDF" is refused.
    if (name.compare(name.size() - 4, 4, ".pdf") != 0) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // The cast is needed because isalnum() is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

} // namespace

// Reads the stored "config" entry and asks only for a non-empty text under "pec", "password". A
// missing or unreadable configuration counts as no account rather than as an error.
bool authorityPecReady(LockedDb& db)
{
    const std::optional<std::string> text = readMeta(db, "config");
    if (!text) return false;
    const std::optional<Json> config = JsonText::tryParse(*text);
    if (!config || !config->is_object()) return false;
    const Json* pec = config->as_object().if_contains("pec");
    if (!pec || !pec->is_object()) return false;
    const Json* password = pec->as_object().if_contains("password");
    return password && password->is_string() && !password->as_string().empty();
}

// The send handler runs all its checks before it changes anything, so a refused request leaves no
// file, no mail and no stamp. The database lock is held from the "sentAt" check until the stamp is
// written.
void addAuthorityRoutes(Routes& routes, Server& server)
{
    routes.post(R"(/api/authority/([^/]+)/send)", RouteAccess::signedIn,
                guarded(server, {[](const Person& me) { return me.canManagePeople(); }, "Only the office sends requests to the authority"},
                        [&server](const Request& request) {
        // The pattern matches the raw path, so an id with special characters arrives encoded:
        // "a%20b" becomes "a b".
        const QString id = QUrl::fromPercentEncoding(QByteArray::fromStdString(request.pathPart(1)));
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const Person caller = requireCaller(lookup, request);
        const std::string name = request.query("name");
        if (!authorityRoutesPlainName(name)) throw badRequest("The file name must be a plain name ending in .pdf");
        const std::string& pdf = request.body();
        // Only the opening bytes are looked at, and something must follow them: a body of just
        // "%PDF" is refused.
        if (pdf.size() <= 4 || pdf.compare(0, 4, "%PDF") != 0) throw badRequest("The body must be a PDF");

        const auto doc = AuthorityLookups::authorityDoc(lookup, id);
        if (!doc) throw HttpError(404, "No such request");
        // Asked before the template is looked up, so a sent request says so even if its template
        // has since been deleted.
        if (doc->sentAt()) throw HttpError(409, "This request was already sent");
        const auto tpl = AuthorityLookups::authorityTemplate(lookup, doc->templateId());
        if (!tpl) throw HttpError(409, "The request's template was deleted");
        if (!authorityPecReady(db)) throw HttpError(409, "No PEC account is set up on the server");
        const AuthorityEvaluation fill(lookup, *doc, *tpl);
        if (!fill.canSend()) {
            // The first blocker becomes the error text; the general sentence covers an empty list,
            // on which first() must not be called.
            const QStringList blockers = fill.blockers();
            throw HttpError(409, blockers.isEmpty() ? std::string("The request cannot be sent")
                                                    : blockers.first().toStdString());
        }
        const std::string to = tpl->pecTo().toStdString();
        if (!isPlainMailAddress(to)) throw badRequest("The template's PEC address is not one plain address");

        // Without a data directory no copy is kept, but the mail still goes out. The file is named
        // after the request's "name", hence the plain-name check above.
        if (!server.options().dataDir.empty()) {
            const std::filesystem::path folder = std::filesystem::path(server.options().dataDir) / "pec";
            std::filesystem::create_directories(folder);
            std::ofstream(folder / name, std::ios::binary).write(pdf.data(), std::streamsize(pdf.size()));
        }
        // The mail text only names the PDF and its size, such as "Attached: a.pdf (2048 bytes)".
        server.mail().send({to, "Domanda " + tpl->name().toStdString() + " - " + fill.subjectLabel().toStdString(),
                            "Attached: " + name + " (" + std::to_string(pdf.size()) + " bytes)"});
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc());
        // The stamp comes after the mail: if sending throws, the request stays unsent and can be
        // sent again.
        FieldChanges stamp;
        stamp.set(QStringLiteral("sentAt"), now.toString(Qt::ISODateWithMs));
        stamp.set(QStringLiteral("sentBy"), caller.id());
        stamp.set(QStringLiteral("sentTo"), tpl->pecTo());
        ServerRecords::write(server, db, AuthorityDoc::recordType, id, stamp, request.signedIn().userId);
        JsonObject answer;
        answer["sentTo"] = to;
        return Reply::json(answer);
    }));
}

} // namespace DevServer
