/*
 * Links a leg of a duty to a recorded flight, from the choice of flight to the writes. Candidates
 * are put in order and shown in a bottom sheet, and the id picked there leads to up to two
 * questions: one about a differing helicopter, one about times already typed. The flight is read
 * again once the sheet has closed, and the leg before the second question. All writes come last:
 * the flight's move, the leg's new values and night patch, then the links from the old and the new
 * flight to the leg.
 */
#include "ui/flight/leg_from_flight.h"

#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "flight/leg_link.h"
#include "forms/form_context.h"
#include "line/leg_auto.h"
#include "model/helicopter.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/flight/flight_widgets.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Empty when no helicopter is found, unlike legFromFlightHeliName, which puts words in its place.
QString legFromFlightRegistration(const RecordLookup& lookup, const std::optional<QString>& id)
{
    const auto heli = Lookups::helicopter(lookup, id);
    return heli ? heli->registration() : QString();
}

// The flight's helicopter as the user reads it: "another helicopter" when its record is gone.
QString legFromFlightHeliName(const RecordLookup& lookup, const FlightLog& flight)
{
    const auto heli = Lookups::helicopter(lookup, flight.helicopterId());
    return heli ? heli->registration() : QStringLiteral("another helicopter");
}

bool legFromFlightMayEdit(const Repo& repo, const FlightLog& flight)
{
    // Decides both whether the move button is enabled and whether legFromFlightLink writes a
    // flight's legId.
    return FlightLogRules::canChange(repo.signedInPerson(), flight);
}

QLabel* legFromFlightText(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// Backing out has no value here: the dialog then gives nullopt, so the caller can tell it from
// keep.
enum class LegFromFlightMove { keep, move };

// "Different helicopter": keep it, move it, or nothing. Moving is offered only to someone who
// may change the flight; the server refuses it from anyone else.
QCoro::Task<std::optional<LegFromFlightMove>> legFromFlightAskMove(QWidget* context, QString flightHeli, QString formHeli,
                                                                  bool mayMove)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("different-heli"));
    // The dialog deletes itself on close, so nothing after the wait below may touch it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Different helicopter"));
    auto* column = new QVBoxLayout(dialog);
    auto* title = legFromFlightText(QStringLiteral("Different helicopter"), QStringLiteral("font-weight: 700;"), dialog);
    column->addWidget(title);
    auto* message = legFromFlightText(QStringLiteral("This flight was recorded on ") + flightHeli + QStringLiteral(", but this duty is on ") +
                                          formHeli + QStringLiteral(". Is it the wrong flight, or was it recorded on the wrong helicopter?"),
                                      {}, dialog);
    message->setObjectName(QStringLiteral("dialog-message"));
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("different-heli-cancel"));
    auto* keep = new QPushButton(QStringLiteral("Link, keep ") + flightHeli, dialog);
    keep->setObjectName(QStringLiteral("link-keep-heli"));
    auto* move = new QPushButton(QStringLiteral("Apply to ") + formHeli, dialog);
    move->setObjectName(QStringLiteral("link-move-heli"));
    move->setDefault(true);
    // A disabled button still shows, with its reason as a tooltip, and keep stays open to
    // everyone.
    move->setEnabled(mayMove);
    if (!mayMove) move->setToolTip(QStringLiteral("Only its recorder or a people manager may move a recorded flight"));
    buttons->addWidget(cancel);
    buttons->addWidget(keep);
    buttons->addWidget(move);
    column->addLayout(buttons);
    // The handlers hold copies of this, so completing a copy has to finish the wait below.
    ModalResult<LegFromFlightMove> result;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(keep, &QPushButton::clicked, dialog, [dialog, result] {
        result.complete(LegFromFlightMove::keep);
        dialog->accept();
    });
    QObject::connect(move, &QPushButton::clicked, dialog, [dialog, result] {
        result.complete(LegFromFlightMove::move);
        dialog->accept();
    });
    // Covers a dialog deleted without an answer, such as along with its parent window; the
    // coroutine would otherwise wait for good. It also fires after a choice, so the first answer
    // given must be the one that counts.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}

} // namespace

namespace LegFromFlight {

bool near(const FlightLog& flight, const std::optional<QDateTime>& day)
{
    if (!day) return true;
    const std::optional<QDateTime> flown = tryParseIsoDate(flight.date());
    if (!flown) return true;
    // Part days are cut toward zero, so 36 hours either way counts as 1 day. For a duty on the
    // 10th, flights of the 9th, 10th and 11th pass, while one of the 8th gives -2 and fails.
    const qint64 days = (flown->toMSecsSinceEpoch() - day->toMSecsSinceEpoch()) / (24LL * 3600 * 1000);
    return days >= -1 && days <= 1;
}

std::vector<FlightLog> flightsForLeg(const RecordLookup& lookup, const std::optional<QString>& date,
                                     const std::optional<QString>& helicopterId)
{
    // A date that can't be parsed acts like no date: near then accepts every flight.
    const std::optional<QDateTime> day = date ? tryParseIsoDate(*date) : std::nullopt;
    std::vector<FlightLog> matching, others;
    // Both groups keep the order in which flightLogs gives the flights. The matching ones have no
    // limit; the others stop at otherFlights, and those after that are dropped.
    for (FlightLog& flight : LandingSiteLookups::flightLogs(lookup)) {
        // With no helicopter asked for, each flight passes this test. With one, a flight that has
        // none compares as empty text and goes to the others.
        const bool ours = !helicopterId || *helicopterId == flight.helicopterId().value_or(QString());
        if (ours && near(flight, day))
            matching.push_back(std::move(flight));
        else if (others.size() < std::size_t(otherFlights))
            others.push_back(std::move(flight));
    }
    matching.insert(matching.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return matching;
}

QString candidateTitle(const RecordLookup& lookup, const FlightLog& flight)
{
    // A helicopter that isn't found leaves its part empty, and the separators round it stay.
    return formDate(flight.date()) + QStringLiteral("  ") + legFromFlightRegistration(lookup, flight.helicopterId()) + QStringLiteral("  ") +
           flightTime(flight.time(FlightEvent::blockOff)) + QStringLiteral(" - ") + flightTime(flight.time(FlightEvent::blockOn));
}

QString candidateSubtitle(const RecordLookup& lookup, const FlightLog& flight, const QString& legId)
{
    QStringList parts;
    const QString from = FlightLogLeg::placeName(lookup, flight, FlightEvent::takeoff);
    const QString to = FlightLogLeg::placeName(lookup, flight, FlightEvent::landing);
    // One known end is enough for a route, with "?" for the other: a takeoff at Northfield and no
    // landing place gives "Northfield - ?".
    if (!from.isEmpty() || !to.isEmpty())
        parts << (from.isEmpty() ? QStringLiteral("?") : from) + QStringLiteral(" - ") + (to.isEmpty() ? QStringLiteral("?") : to);
    if (const auto person = Lookups::person(lookup, flight.recordedBy()); person && !person->fullName().isEmpty()) parts << person->fullName();
    const std::optional<QString> usedBy = flight.legId();
    // The note needs a leg that still exists: a legId left over from a deleted leg, or that of the
    // leg being edited, shows nothing.
    if (usedBy && !usedBy->isEmpty() && *usedBy != legId && Lookups::leg(lookup, usedBy)) parts << QStringLiteral("already used by another leg");
    return parts.join(QStringLiteral("  ·  "));
}

namespace {

// A recorded flight to pick: ticked when linked, warned when recorded on another helicopter.
ListEntry* legFromFlightCandidate(const Repo& repo, const FlightLog& flight, const std::optional<Helicopter>& formHeli, const QString& legId,
                                  bool linked, QWidget* content)
{
    QWidget* warning = nullptr;
    const QString flightHeli = flight.helicopterId().value_or(QString());
    // No warning unless both helicopters are known and differ, the same test fillLegFromFlight
    // makes before it asks about a move.
    if (!flightHeli.isEmpty() && formHeli && flightHeli != formHeli->id()) {
        auto* mark = new IconLabel(QStringLiteral("warning_amber"), 20, ScreenColours::now().linkedWarning);
        mark->setObjectName(QStringLiteral("wrong-heli-warning"));
        mark->setToolTip(QStringLiteral("Recorded on ") + legFromFlightHeliName(repo, flight) + QStringLiteral(", not ") +
                         formHeli->registration());
        warning = mark;
    }
    auto* entry = new ListEntry(candidateTitle(repo, flight),
                                {.icon = linked ? QStringLiteral("check_circle") : QStringLiteral("flight_takeoff"),
                                 .subtitle = candidateSubtitle(repo, flight, legId),
                                 .trailing = warning},
                                content);
    if (linked && entry->leading()) entry->leading()->setColour(ScreenColours::now().green);
    entry->setObjectName(QStringLiteral("pick-flight-") + flight.id());
    return entry;
}

// The sheet of the recorded flights to link, closing with the id of the one picked.
BottomSheet* legFromFlightSheet(QWidget* editor, const Repo& repo, const std::vector<FlightLog>& candidates,
                                const std::optional<Helicopter>& formHeli, const QString& legId, const QString& linkedTo)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("link-flight-sheet"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(new ListEntry(QStringLiteral("Link recorded flight"),
                                    {.subtitle = QStringLiteral("The times, route and fuel of this flight follow the Flight tab from now on. Type "
                                                                "over a field to make it your own."),
                                     .tappable = false},
                                    content));
    auto* sheet = new BottomSheet(editor, content, {.maxHeightFraction = 0.8});
    sheet->setObjectName(QStringLiteral("link-flight"));
    if (candidates.empty()) {
        auto* none = new ListEntry(QStringLiteral("No recorded flights yet"),
                                   {.icon = QStringLiteral("info_outline"),
                                    .subtitle = QStringLiteral("Record one in the Flight tab. Flights recorded offline appear once the device has synced."),
                                    .tappable = false},
                                   content);
        none->setObjectName(QStringLiteral("pick-flight-none"));
        column->addWidget(none);
    }
    for (const FlightLog& flight : candidates) {
        ListEntry* entry = legFromFlightCandidate(repo, flight, formHeli, legId, flight.id() == linkedTo, content);
        // The id is copied into the handler and is all that leaves the sheet; the caller looks the
        // flight up by it.
        QObject::connect(entry, &ListEntry::tapped, sheet, [sheet, id = flight.id()] { sheet->close(id); });
        column->addWidget(entry);
    }
    return sheet;
}

// The leg follows the chosen flight, moved to the form's helicopter first when asked; the flight
// linked before lets go of it. False when the flight went away on the move.
bool legFromFlightLink(Repo& repo, const QString& legId, std::optional<FlightLog> chosen, const std::optional<FlightLog>& previous,
                       const std::optional<QString>& moveTo)
{
    // The move comes before the link, so that linkAll works from the flight with its new
    // helicopter, read back from the repo.
    if (moveTo) {
        repo.patch(FlightLog::recordType, chosen->id(), FieldChanges{}.set(QStringLiteral("helicopterId"), *moveTo));
        chosen = LandingSiteLookups::flightLog(repo, chosen->id());
        // The leg is still untouched at this point.
        if (!chosen) return false;
    }
    repo.patch(Leg::recordType, legId, LegLink::linkAll(repo, *chosen));
    // Read back so that the night patch is worked out from the leg as just linked, not from its
    // old times. No patch means no second write.
    if (const std::optional<Leg> linked = Lookups::leg(repo, legId))
        if (const std::optional<FieldChanges> night = LegAuto::nightPatch(repo, *linked)) repo.patch(Leg::recordType, legId, *night);
    // The old flight lets go of the leg; only where the user may change it, as the server allows.
    if (previous && previous->id() != chosen->id() && previous->legId() == legId && legFromFlightMayEdit(repo, *previous))
        repo.patch(FlightLog::recordType, previous->id(), FieldChanges{}.set(QStringLiteral("legId"), Json()));
    // This is the flight's own pointer to the leg. A user who may not change the flight still gets
    // the linked leg; the flight's legId then stays as it was.
    if (legFromFlightMayEdit(repo, *chosen))
        repo.patch(FlightLog::recordType, chosen->id(), FieldChanges{}.set(QStringLiteral("legId"), legId));
    return true;
}

} // namespace

// A coroutine copies its value parameters but keeps references as references. So repo must outlive
// the whole dialogue, legId is taken by value, and form is used only before the first co_await.
QCoro::Task<> fillLegFromFlight(QWidget* context, Repo& repo, QString legId, const FormContext& form)
{
    // Everything the form gives is read before the first wait.
    QPointer<QWidget> editor(context);
    const std::optional<Helicopter> formHeli = form.helicopter();
    const std::optional<QString> heliId = formHeli ? std::optional<QString>(formHeli->id()) : std::nullopt;
    const std::optional<QString> date = form.duty() ? std::optional<QString>(form.duty()->date()) : std::nullopt;
    const std::vector<FlightLog> candidates = flightsForLeg(repo, date, heliId);
    const std::optional<Leg> start = Lookups::leg(repo, legId);
    // The QPointer turns null when its widget is destroyed, so the editor is tested again after
    // each wait below.
    if (!start || !editor) co_return;
    const QString linkedTo = start->flightLogId().value_or(QString());

    BottomSheet* sheet = legFromFlightSheet(editor, repo, candidates, formHeli, legId, linkedTo);
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked || !editor) co_return;
    // The flight may have changed or gone while the sheet was open, so the copy in candidates is
    // not used.
    std::optional<FlightLog> chosen = LandingSiteLookups::flightLog(repo, picked->toString());
    if (!chosen) co_return;

    bool moveHeli = false;
    const QString chosenHeli = chosen->helicopterId().value_or(QString());
    if (formHeli && !chosenHeli.isEmpty() && chosenHeli != formHeli->id()) {
        const auto heli = Lookups::helicopter(repo, chosenHeli);
        const QString x = heli ? heli->registration() : QStringLiteral("another helicopter");
        const std::optional<LegFromFlightMove> answer =
            co_await legFromFlightAskMove(editor, x, formHeli->registration(), legFromFlightMayEdit(repo, *chosen));
        if (!answer || !editor) co_return;
        moveHeli = *answer == LegFromFlightMove::move;
    }

    // start may be out of date by now; the checks below need the leg as it stands after the waits.
    const std::optional<Leg> leg = Lookups::leg(repo, legId);
    if (!leg) co_return;
    bool typed = false;
    // One filled time out of the four is enough to ask.
    for (const char* field : {"blockOff", "takeoff", "landing", "blockOn"})
        typed = typed || !leg->record().str(QString::fromLatin1(field)).value_or(QString()).isEmpty();
    // Picking the flight the leg already follows asks nothing. A leg linked to flight A with its
    // times filled in does ask when B is picked.
    if (typed && leg->flightLogId().value_or(QString()) != chosen->id()) {
        const bool yes = co_await confirm(editor, QStringLiteral("Link this leg to the recorded flight?"),
                                          QStringLiteral("The times and route will follow the recorded flight; what you typed is replaced."),
                                          QStringLiteral("Link"));
        if (!yes || !editor) co_return;
    }

    // Looked up before the writes, since the leg's link to it is about to change.
    const std::optional<FlightLog> previous = LandingSiteLookups::flightLog(repo, leg->flightLogId());
    // formHeli is set whenever moveHeli is true, because only the branch that tested it can set
    // the flag.
    if (!legFromFlightLink(repo, legId, chosen, previous, moveHeli ? std::optional<QString>(formHeli->id()) : std::nullopt)) co_return;
    // The writes are done by now; a hidden editor only misses the message.
    if (editor && editor->isVisible()) showMessage(editor, QStringLiteral("Leg linked to the recorded flight."));
}

} // namespace LegFromFlight
