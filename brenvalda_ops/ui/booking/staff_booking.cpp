/*
 * Books passengers onto line flights for staff and opens documents that belong to bookings.
 * newStaffBooking() offers the flights from choices(), fetches the passengers of the chosen one
 * and passes both to bookPassengerOnFlight(), which can also be called directly for a known
 * flight. Bookings go to the server one call at a time, followed by a refresh of the figures and
 * the caller's done callback, if there is one. The functions share no state. Each holds the
 * calling widget in a guarded pointer, since that screen may close while a page or a request is
 * pending.
 */
#include "ui/booking/staff_booking.h"

#include "model/sample_data.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/repo.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "services/terminal_api.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/zoom_pan_image.h"
#include "util/dates.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// Stricter than a null check: a screen that still exists but is hidden gets no message or
// follow-up page either.
bool staffBookingShown(const QPointer<QWidget>& w) { return w && w->isVisible(); }

} // namespace

// Draft flights pass this test, so staff can book onto flights that are not on sale.
bool StaffBooking::bookable(const LineFlight& f)
{
    return f.status() != LineFlightStatus::cancelled && f.status() != LineFlightStatus::flown;
}

// Puts the given day's flights first, in their own order, and then the other bookable ones from
// the repo.
QList<LineFlight> StaffBooking::choices(const Repo& repo, const QList<LineFlight>& dayFlights)
{
    QList<LineFlight> out;
    QSet<QString> day;
    for (const LineFlight& f : dayFlights) {
        // Recorded before the bookable test, so the set holds every flight of the day and the
        // second loop adds none of them again.
        day.insert(f.id());
        if (bookable(f)) out.append(f);
    }
    // Starts 86,400 seconds, or 24 hours, before now, so a flight that left yesterday evening can
    // still be offered if it is not marked as flown or cancelled.
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()).addSecs(-86'400);
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo, {.from = from}))
        if (bookable(f) && !day.contains(f.id())) out.append(f);
    return out;
}

QCoro::Task<> StaffBooking::bookPassengerOnFlight(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                                                  QList<ManifestPax> current, std::function<void()> done)
{
    QPointer<QWidget> self(context);
    // Handed to the booking page as the adults already on the flight, with whom an infant can be
    // placed.
    QList<ManifestPax> adults;
    for (const ManifestPax& p : current)
        if (p.category == PaxCategory::adult) adults.append(p);
    // The page is supplied through a hook; if none is set, the call ends without a message.
    if (!pageOpeners().bookPassenger) co_return;
    const std::optional<JsonObject> booking = co_await pageOpeners().bookPassenger(context, repo, client, adults, flight.id());
    if (!booking || !staffBookingShown(self)) co_return;
    if (!client) {
        showMessage(self, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    const CallResult<JsonObject> booked = co_await tryCall(BookingCalls::book(client, flight.id(), *booking));
    if (!booked) {
        const QString failure = TerminalApi::errorText(booked.failure());
        if (staffBookingShown(self)) showMessage(self, failure, {.error = true});
        co_return;
    }
    // The booking stands by now, so the refresh needs only a living widget and done() not even
    // that. The message alone needs a visible screen.
    if (self) BookingCalls::fetchFigures(self);
    if (done) done();
    if (staffBookingShown(self)) showMessage(self, QStringLiteral("Booked on ") + flight.routeLabel());
}

QCoro::Task<> StaffBooking::newStaffBooking(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, QList<LineFlight> dayFlights)
{
    QPointer<QWidget> self(context);
    const QList<LineFlight> flights = choices(repo, dayFlights);
    if (flights.isEmpty()) {
        if (self) showMessage(self, QStringLiteral("No line flight to book onto."), {.error = true});
        co_return;
    }
    QList<FlightResolve::Option> options;
    for (const LineFlight& f : flights) {
        const std::optional<QDateTime> d = f.departAt();
        const QString when = d ? toLocal(*d).toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
        // A full flight stays in the list but is flagged as false: 4 seats give "4 free", and 0 or
        // less gives "full".
        const int free = f.seatsFree();
        options.append({f.id(), when + QStringLiteral("  ") + f.routeLabel() + QStringLiteral("  ·  ") +
                                    (free >= 1 ? QString::number(free) + QStringLiteral(" free") : QStringLiteral("full")),
                        free >= 1});
    }
    const std::optional<QString> chosen =
        co_await FlightResolve::choose(context, QStringLiteral("booking-new"), QStringLiteral("Book onto which flight?"), options);
    if (!chosen || !staffBookingShown(self)) co_return;
    std::optional<LineFlight> flight;
    for (const LineFlight& f : flights)
        if (f.id() == *chosen) flight = f;
    QList<ManifestPax> passengers;
    if (client) {
        // Without the list, booked without adults to place an infant with.
        const CallResult<BookingManifest> manifest = co_await tryCall(BookingManifest::fetch(client, *chosen));
        if (manifest) passengers = manifest->passengers;
    }
    if (!staffBookingShown(self) || !flight) co_return;
    // No done callback is passed on this path.
    co_await bookPassengerOnFlight(self, repo, client, *flight, passengers);
}

// Books two adults and a child with sample names. Numbering goes on from the count of sample
// passengers already in the list: with 3 present, the new ones are Passenger 4, Passenger 5 and
// Child 4.
QCoro::Task<> StaffBooking::generateSamplePassengers(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight,
                                                     QList<ManifestPax> current, std::function<void()> done)
{
    QPointer<QWidget> self(context);
    if (!client) {
        if (self) showMessage(self, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    int n = 0;
    for (const ManifestPax& p : current)
        if (p.name.startsWith(SampleData::prefix.trimmed())) ++n;
    JsonObject first{{"name", toJson(SampleData::label(QStringLiteral("Passenger %1").arg(n + 1)))}, {"category", "adult"}, {"declaredKg", 78}};
    JsonObject second{{"name", toJson(SampleData::label(QStringLiteral("Passenger %1").arg(n + 2)))}, {"category", "adult"}, {"declaredKg", 64}};
    JsonObject child{{"name", toJson(SampleData::label(QStringLiteral("Child %1").arg(n + 1)))}, {"category", "child"}};
    const QList<JsonObject> bookings{first, second, child};
    int made = 0;
    QString failure;
    // One after the other, stopping at the first failure. Bookings made before it are kept, which
    // is why made is counted separately from failure.
    for (const JsonObject& b : bookings) {
        const CallResult<JsonObject> booked = co_await tryCall(BookingCalls::book(client, flight.id(), b));
        if (!booked) {
            failure = TerminalApi::errorText(booked.failure());
            break;
        }
        ++made;
    }
    if (made > 0 && self) BookingCalls::fetchFigures(self);
    // Runs even when no booking succeeded, so a caller must not take it as a sign of success.
    if (done) done();
    if (!staffBookingShown(self)) co_return;
    if (failure.isEmpty())
        showMessage(self, QStringLiteral("%1 [Sample] passengers booked on ").arg(made) + flight.routeLabel() + u'.');
    else if (made > 0)
        showMessage(self, QStringLiteral("%1 sample passengers made, then: ").arg(made) + failure, {.error = true});
    else
        showMessage(self, QStringLiteral("No sample passengers made: ") + failure, {.error = true});
}

QCoro::Task<> StaffBooking::openDocument(QWidget* context, std::shared_ptr<ApiClient> client, JsonObject document)
{
    QPointer<QWidget> self(context);
    if (!client) co_return;
    const Json* idValue = document.if_contains("id");
    // An id that does not read as text falls back to its JSON form; a document without an id gives
    // an empty string.
    const QString id = idValue ? jsonText(*idValue).value_or(QString::fromUtf8(JsonText::serialize(*idValue))) : QString();
    const CallResult<BookingCalls::Document> doc = co_await tryCall(BookingCalls::document(client, id));
    if (!self) co_return;
    bool ok = static_cast<bool>(doc);
    if (ok && doc->contentType == u"application/pdf") {
        // A PDF goes to the printer dialog, not to a viewer. Cancelling that dialog leaves ok
        // true, so no error is shown; an empty result from the print call counts as success.
        const QString job = QStringLiteral("document");
        if (std::shared_ptr<QPrinter> printer = choosePrinterWithDialog(self, job); printer && self)
            ok = (co_await printPdfOnWorker(self, std::move(printer), doc->bytes, job)).isEmpty();
    } else if (ok) {
        QPixmap picture;
        // Any type other than PDF is tried as a picture, and data that does not decode ends in the
        // error message below.
        if (!picture.loadFromData(doc->bytes)) {
            ok = false;
        } else {
            auto* dialog = new QDialog(self->window());
            dialog->setObjectName(QStringLiteral("booking-document-image"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            auto* l = new QVBoxLayout(dialog);
            auto* image = new QLabel;
            image->setPixmap(picture);
            l->addWidget(new ZoomPanImage(image, 1.0, 6.0));
            dialog->resize(640, 480);
            // Returns at once; the window then lives on its own and deletes itself when closed.
            dialog->open();
        }
    }
    if (!ok && self) showMessage(self, QStringLiteral("The document could not be opened"), {.error = true});
}
