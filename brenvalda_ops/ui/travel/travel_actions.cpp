/*
 * Carries out the changes to a trip and the choosing and opening of its ticket files, and gives
 * the texts, icons and colours trips are shown with. Accepting, denying and other edits pass
 * through saveTrip(), which keeps the record from before the patch and hands it to
 * syncTravelDays(); removal calls the same sync itself. The sync compares the trip before and
 * after and brings the day statuses in line. The dialogs are coroutines, so their callers' widgets
 * may vanish while they wait and are guarded for it.
 */
#include "ui/travel/travel_actions.h"

#include "model/base.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "travel/travel_days.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/theme/hud.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace TravelActions {

// Gives the choosers kept with this store, by reference, so what a caller sets here is what
// pickTravelFile() uses in place of its own sheet and file dialog.
TicketChoosers& ticketChoosers(const Repo& store) { return StoreState::of<TicketChoosers>(store); }

namespace {

// True for those who manage bases and for the travel desk. For anyone else the trip itself is
// still patched, but syncTravelDays() leaves the day statuses alone.
bool travelActionsWritesDays(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    return BaseRules::canManage(me) || (me && PersonTravel::isTravelDesk(*me));
}

// The sheet of the two kinds of ticket.
QCoro::Task<QString> travelActionsSheet(QWidget* context)
{
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    // Declared before the buttons because their handlers refer to it, while the sheet can only be
    // made once the content is complete. The reference stays valid as the coroutine's frame lives
    // until the sheet is answered.
    BottomSheet* sheet = nullptr;
    for (const auto& [kind, icon, text] : {std::tuple{"pdf", "picture_as_pdf", "PDF file"}, std::tuple{"photo", "photo_camera", "Photo"}}) {
        auto* b = new QPushButton(materialIcon(QString::fromLatin1(icon)), QString::fromLatin1(text));
        b->setObjectName(QStringLiteral("travel-file-") + QString::fromLatin1(kind));
        b->setFlat(true);
        l->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, content, [&sheet, k = QString::fromLatin1(kind)] {
            if (sheet) sheet->close(k);
        });
    }
    sheet = new BottomSheet(context, content, {});
    const std::optional<QVariant> picked = co_await sheet->open();
    // A sheet closed without a choice gives an empty text, which pickTravelFile() takes as
    // cancelled.
    co_return picked ? picked->toString() : QString();
}

} // namespace

// Brings the day statuses in line with a trip that was just written or removed. It must run after
// the write, as it reads the present trip from the repo, and before must be a copy from ahead of
// it. A missing or deleted before means a new trip; no trip found now means it was removed.
void syncTravelDays(Repo& repo, const std::optional<SyncRecord>& before, const QString& id)
{
    if (!travelActionsWritesDays(repo)) return;
    std::optional<Trip> was;
    if (before && !before->isDeleted()) was.emplace(*before);
    const std::optional<Trip> now = TravelLookups::trip(repo, id);
    const TravelDayChanges changes = TravelLookups::travelDayChanges(repo, was, now);
    for (auto it = changes.days.cbegin(); it != changes.days.cend(); ++it)
        repo.patch(QStringLiteral("dayStatus"), Ids::dayStatus(it.key()), it.value());
    // Remembers on the trip which days were painted, for the next comparison. A removed trip is
    // not found and gets no patch, and an unchanged set of days causes no write.
    if (const std::optional<Trip> after = TravelLookups::trip(repo, id); after && !sameDays(after->painted(), changes.painted)) {
        JsonArray days;
        for (const QString& d : changes.painted) days.push_back(toJson(d));
        repo.patch(Trip::recordType, id, {{QStringLiteral("painted"), Json(days)}});
    }
}

// Compares without regard to order: 21 and 22 October equal 22 and 21 October, while a list with
// one day more differs by its size.
bool sameDays(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size()) return false;
    for (const QString& d : b)
        if (!a.contains(d)) return false;
    return true;
}

void saveTrip(Repo& repo, const QString& id, const FieldChanges& changes)
{
    std::optional<SyncRecord> before;
    // The record is copied because the patch below may change what the pointer refers to, and the
    // sync needs the old dates.
    if (const SyncRecord* r = repo.get(id)) before = *r;
    repo.patch(Trip::recordType, id, changes);
    syncTravelDays(repo, before, id);
}

void acceptTrip(Repo& repo, const Trip& trip, const QString& remark)
{
    const QString id = trip.id();
    const QString note = remark.trimmed();
    // A blank remark writes null, so a note from an earlier decision does not remain.
    FieldChanges changes{{QStringLiteral("status"), Json("accepted")},
                         {QStringLiteral("reviewNote"), note.isEmpty() ? Json() : toJson(note)}};
    const std::optional<Person> person = Lookups::person(repo, trip.userId());
    // An allowance already on the trip is kept. Otherwise the amount for the person is fixed now,
    // or null when there is none.
    if (!trip.allowance()) {
        const std::optional<double> amount = PayLookups::travelAllowanceFor(repo, person);
        changes.set(QStringLiteral("allowance"), amount ? Json(*amount) : Json());
    }
    // The traveller's estimate becomes the first cost, but only when no costs are entered yet: an
    // estimate of 80 gives one line of 80 without a receipt. With costs present the estimate is
    // not added, which would count it twice.
    if (const std::optional<Number> estimate = trip.estimate(); estimate && trip.costs().isEmpty()) {
        const QString who = person ? person->firstName() : QStringLiteral("the person");
        const PaycheckCost cost{.id = newId(), .what = QStringLiteral("Proposed by ") + who, .amount = *estimate, .receipt = std::nullopt};
        changes.set(QStringLiteral("costs"), Json(JsonArray{Json(cost.toJson())}));
    }
    saveTrip(repo, id, changes);
}

void denyTrip(Repo& repo, const Trip& trip, const QString& reason)
{
    const QString note = reason.trimmed();
    saveTrip(repo, trip.id(),
             {{QStringLiteral("status"), Json("denied")}, {QStringLiteral("reviewNote"), note.isEmpty() ? Json() : toJson(note)}});
}

void removeTrip(Repo& repo, const Trip& trip)
{
    // Taken before the removal, because the sync has to know which days the trip covered.
    const SyncRecord copy = trip.record();
    const QString id = copy.id;
    repo.remove(Trip::recordType, id);
    syncTravelDays(repo, copy, id);
}

// Resolves to the typed text, possibly empty, when the action is confirmed, and to no value when
// it is cancelled. Callers can so tell an empty reason from a cancelled one.
QCoro::Task<std::optional<QString>> askReason(QWidget* context, QString actionLabel, QString title, QString label)
{
    auto* dialog = new AskDialog(context, title, actionLabel);
    dialog->setObjectName(QStringLiteral("travel-reason"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(label));
    auto* field = new QPlainTextEdit(body);
    field->setObjectName(QStringLiteral("travel-reason-text"));
    field->setPlaceholderText(label);
    // Room for three lines of text plus 16 pixels: with a line spacing of 15 the height is 61.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    l->addWidget(field);
    dialog->setBody(body);
    QString typed;
    // Connected before the result, since Qt calls slots in the order of connection: the text must
    // be copied before completing the result can resume the coroutine.
    QObject::connect(dialog, &QDialog::finished, field, [field, &typed] { typed = field->toPlainText(); });
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // Ends the wait as a cancel when the dialog is destroyed without having finished, for instance
    // together with its parent.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    field->setFocus();
    dialog->open();
    const bool accepted = (co_await result).value_or(false);
    if (!accepted) co_return std::nullopt;
    co_return typed;
}

// Lets the user choose a photo or a PDF and stores it as a blob. No value comes back when the
// choice is cancelled, the context is gone, or the file is too large or cannot be read. The caller
// adds the result to a booking.
QCoro::Task<std::optional<TravelFile>> pickTravelFile(QWidget* context, Repo& repo)
{
    QPointer<QWidget> guard(context);
    const TicketChoosers choosers = ticketChoosers(repo);
    QString kind;
    if (choosers.kind) kind = co_await choosers.kind(context);
    else kind = co_await travelActionsSheet(context);
    // The context may have been deleted during the wait, so it is checked before it serves as a
    // parent again.
    if (!guard || kind.isEmpty()) co_return std::nullopt;
    if (kind == u"photo") {
        PhotoPickOptions photoOptions{.cameraLabel = QStringLiteral("Photograph the ticket")};
        const std::optional<QString> blob =
            co_await pickAndStorePhoto(context, repo, std::move(photoOptions));
        if (!blob) co_return std::nullopt;
        // The day in the name comes from the repo's clock, not from the system's.
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC));
        co_return TravelFile{.blob = *blob, .name = QStringLiteral("Photo ") + formDate(today), .pdf = false};
    }
    const QString path = choosers.pdf ? choosers.pdf(context)
                                   : QFileDialog::getOpenFileName(context, QStringLiteral("Choose the ticket"), {},
                                                                  QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty() || !guard) co_return std::nullopt;
    // The size is looked at before anything is read.
    QFile file(path);
    if (file.size() > maxFileBytes) {
        showMessage(context, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        co_return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(context, QStringLiteral("The file cannot be read."), {.error = true});
        co_return std::nullopt;
    }
    // Reads at most one byte over the limit. A file that grew after the size check is still
    // caught, without loading all of it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes) {
        showMessage(context, QStringLiteral("The file is larger than 20 MB."), {.error = true});
        co_return std::nullopt;
    }
    const QString blob = repo.addBlob(bytes, QStringLiteral("application/pdf"));
    co_return TravelFile{.blob = blob, .name = QFileInfo(path).fileName(), .pdf = true};
}

QCoro::Task<> openTravelFile(QWidget* context, Repo& repo, TravelFile file)
{
    QPointer<QWidget> guard(context);
    // A photo is pushed at once and its viewer gets the blob id, whereas a PDF needs its bytes
    // first and so has to wait.
    if (!file.pdf) {
        pushPage(context, new PhotoViewer(repo, file.blob, file.name));
        co_return;
    }
    const std::optional<QByteArray> bytes = co_await repo.blob(file.blob);
    if (!guard) co_return;
    if (!bytes) {
        showMessage(context, QStringLiteral("The file is not on this device yet. Connect to the server and try again."), {.error = true});
        co_return;
    }
    pushPage(context, new PdfViewScreen(*bytes, file.name.isEmpty() ? QStringLiteral("ticket.pdf") : file.name));
}

} // namespace TravelActions

QString tripWhen(const QString& date, const QString& time)
{
    const std::optional<QDate> day = tryParseIsoDay(date);
    // An unreadable date gives an empty text. The length check also refuses anything that is not
    // the plain ten characters of a form like 2026-10-21.
    if (!day || date.size() != 10) return {};
    QString out = shortWeekdayName(day->dayOfWeek()) + u' ' + formDate(date).left(5);
    if (!time.isEmpty()) out += u' ' + time;
    return out;
}

QString tripDates(const Trip& trip)
{
    const QString start = tripWhen(trip.date(), trip.time());
    const QString end = trip.endDate();
    // Three forms: a trip over several days shows both ends in full, a trip within one day adds
    // only its end time, and without an end time the start stands alone.
    if (end != trip.date()) return start + QStringLiteral(" – ") + tripWhen(end, trip.endTime());
    if (!trip.endTime().isEmpty()) return start + QStringLiteral("–") + trip.endTime();
    return start;
}

QString meansIcon(std::optional<TravelMeans> means)
{
    if (!means) return QStringLiteral("luggage");
    switch (*means) {
    case TravelMeans::train: return QStringLiteral("train");
    case TravelMeans::plane: return QStringLiteral("flight");
    case TravelMeans::bus: return QStringLiteral("directions_bus");
    case TravelMeans::ferry: return QStringLiteral("directions_boat");
    case TravelMeans::ownCar: return QStringLiteral("directions_car");
    case TravelMeans::companyCar: return QStringLiteral("airport_shuttle");
    case TravelMeans::taxi: return QStringLiteral("local_taxi");
    case TravelMeans::hotel: return QStringLiteral("hotel");
    // Leaves the switch for the luggage icon below, the same as for a trip without means.
    case TravelMeans::other: break;
    }
    return QStringLiteral("luggage");
}

QColor tripStateColor(TripState state)
{
    switch (state) {
    case TripState::proposed: return ScreenColours::now().tripProposed;
    case TripState::accepted: return Hud::s().primary;
    case TripState::denied: return Hud::red();
    case TripState::booked: return ScreenColours::now().tripBooked;
    }
    // Reached only by a value outside the listed states; the switch has no default, so a compiler
    // can warn when a new state is not handled.
    return Hud::s().primary;
}

QString tripStateIcon(TripState state)
{
    switch (state) {
    case TripState::proposed: return QStringLiteral("hourglass_empty");
    case TripState::accepted: return QStringLiteral("check_circle_outline");
    case TripState::denied: return QStringLiteral("highlight_off");
    case TripState::booked: return QStringLiteral("confirmation_number");
    }
    return {};
}

QString travelAmountText(double value)
{
    // Whole amounts always show one decimal: 120 becomes "120.0", while 12.5 goes on to the line
    // below and stays "12.5". The bound of 1e15 keeps the conversion to qint64 within range.
    if (value == std::floor(value) && std::abs(value) < 1e15) return QString::number(qint64(value)) + QStringLiteral(".0");
    return QLocale::c().toString(value, 'g', 15);
}
