#pragma once

// What every travel screen shares: writing a trip through one door that keeps the roster's
// travel days in step, the company's answers to proposals, removing a trip, tickets attached
// as PDF files or photos, and the small pieces that show a trip (dates, state, means).

#include "model/field_changes.h"
#include "travel/travel.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class SyncRecord;

namespace TravelActions {

// Patches the trip and then brings the travel days of the roster in line.
void saveTrip(Repo& repo, const QString& id, const FieldChanges& changes);
// Marks and clears the traveller's travel days for the change from before (the trip as it was,
// nullopt for a new or removed one) to the stored trip; only people who edit the roster or work
// on the travel desk write them.
void syncTravelDays(Repo& repo, const std::optional<SyncRecord>& before, const QString& id);
// The same texts, whatever their order.
bool sameDays(const QStringList& a, const QStringList& b);

void acceptTrip(Repo& repo, const Trip& trip, const QString& remark);
void denyTrip(Repo& repo, const Trip& trip, const QString& reason);
// Deletes the trip and clears the days it marked.
void removeTrip(Repo& repo, const Trip& trip);

// A dialog of one text field; the text as typed when confirmed, none when cancelled.
QCoro::Task<std::optional<QString>> askReason(QWidget* context, QString actionLabel, QString title,
                                              QString label = QStringLiteral("Reason (optional)"));

// A PDF file or a photo stored as a blob; none when nothing was picked.
QCoro::Task<std::optional<TravelFile>> pickTravelFile(QWidget* context, Repo& repo);
// Shows a PDF in the viewer, a photo in the photo viewer.
QCoro::Task<> openTravelFile(QWidget* context, Repo& repo, TravelFile file);

// The largest ticket taken, in bytes.
constexpr qint64 maxFileBytes = 20'971'520;
// What a ticket is picked with, kept on the store; tests replace them. Left empty: the
// platform's file-open dialog and the program's sheet.
struct TicketChoosers {
    // The file-open dialog for a ticket: the chosen path, empty for none.
    std::function<QString(QWidget*)> pdf;
    // The choice of the sheet ("pdf", "photo", empty when dismissed).
    std::function<QCoro::Task<QString>(QWidget*)> kind;
};
TicketChoosers& ticketChoosers(const Repo& store);

} // namespace TravelActions

// The short form of a day and an optional time ("Tue 05/03 07:30"); empty for no ISO day.
QString tripWhen(const QString& date, const QString& time);
// The trip's first and last moments for lists and headers.
QString tripDates(const Trip& trip);
QString meansIcon(std::optional<TravelMeans> means);
QColor tripStateColor(TripState state);
QString tripStateIcon(TripState state);
// The number written as the field shows it: a whole amount with one decimal ("150.0").
QString travelAmountText(double value);
