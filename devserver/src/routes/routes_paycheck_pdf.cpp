// Paychecks: the PDF of an accepted month, made on request from the stored records in the
// company layout of the monthly statement, for its owner and for reviewers only.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/store_lookup.h"

#include "model/lookups.h"
#include "model/person.h"
#include "pdf/resources.h"
#include "personnel/paycheck.h"
#include "personnel/statino.h"
#include "personnel/statino_pdf.h"

#include <map>

namespace DevServer {

namespace {

// The function-local static is built on the first call and shared by later requests, so the
// built-in resources are not loaded again for each PDF. C++ guards that first initialisation when
// requests run in parallel.
const PdfResources& routesPaycheckPdfResources()
{
    static const PdfResources resources = PdfResources::builtIn();
    return resources;
}

} // namespace

void addPaycheckPdfRoutes(Routes& routes, Server& server)
{
    routes.get(R"(/api/paychecks/([^/]+)/(\d{4}-\d{2})/pdf)", RouteAccess::signedIn, [&server](const Request& request) {
        const QString userId = QString::fromStdString(request.pathPart(1));
        const QString month = QString::fromStdString(request.pathPart(2));
        // This lock stays until the handler returns, because the lookup, the blob statements and
        // the layout all read through it.
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const std::optional<Person> caller = callerPerson(lookup, request);
        if (!caller) throw HttpError(403, "Only people see paychecks");
        // Tested before the paycheck is looked up, so a caller without the right gets the same 403
        // whether or not that month exists.
        if (!PaycheckRules::canSee(caller, userId))
            throw HttpError(403, "You may not see another person's paycheck");
        const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(lookup, userId, month);
        // Not there, deleted and not yet accepted all give one 404.
        if (!paycheck || paycheck->isDeleted() || paycheck->status() != PaycheckStatus::accepted)
            throw HttpError(404, "The PDF is made once the month is accepted");
        // The layout reads the signature synchronously: fetch the blobs it may ask for first.
        std::map<QString, QByteArray> images;
        // At most two ids land here. If both name the same blob, it is read twice into one map
        // entry.
        QStringList wanted;
        if (const auto signature = paycheck->sentSignature()) wanted << *signature;
        if (const auto person = Lookups::person(lookup, userId); person && person->signatureId()) wanted << *person->signatureId();
        for (const QString& id : wanted) {
            auto stmt = db.prepare("SELECT data FROM blobs WHERE id = ?");
            stmt.bind(1, id.toStdString());
            // An id without a row stays out of the map, and the callback below then answers
            // nullopt for it.
            if (stmt.step()) images[id] = QByteArray::fromStdString(stmt.blob(0));
        }
        // Holds the map by reference, so it must be used only while this handler runs.
        const StatinoBlob blob = [&images](const QString& id) -> std::optional<QByteArray> {
            const auto it = images.find(id);
            return it == images.end() ? std::nullopt : std::optional<QByteArray>(it->second);
        };
        const QByteArray pdf = StatinoPdf::build(routesPaycheckPdfResources(), lookup, userId, month,
                                                 StatinoLookups::statino(lookup, userId, month), blob);
        server.log("paycheck pdf " + userId.toStdString() + " " + month.toStdString() + " by=" + request.signedIn().userId);
        return Reply::bytes(pdf.toStdString(), "application/pdf");
    });
}

} // namespace DevServer
