#pragma once

// What the booking tab's pieces share: status colours, euro and date-time texts, the section
// heading, the titled panel, and the fetch of a flight's passenger manifest from the server.

#include "line/booking.h"
#include "util/json.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class ApiClient;
class Repo;
class QLabel;
class QLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace BookingFormat {

QColor statusColor(const QWidget* where, LineFlightStatus status);
// "€ 12,50"; "–" for none.
QString euro(std::optional<int> cents);
// Local "05/03/2024 07:05"; "" for none.
QString when(const std::optional<QDateTime>& time);
// A muted, extra bold, widely spaced label; the text as given (written in capitals).
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// Takes a widget off screen and deletes it once the event loop is back: a button may be
// replacing the very content it sits in.
void drop(QWidget* widget);
// drop for every widget of the layout, which is left empty.
void dropAll(QLayout* layout);
// The store's wall clock, in UTC.
QDateTime now(const Repo& repo);
// Whether the signed-in person plans line flights.
bool canPlan(const Repo& repo);
// A wrapping label, in the colour, size and weight given (none: the look's own).
QLabel* text(const QString& text, const QColor& colour = {}, int pixelSize = 0, bool bold = false);
// Local "07:05"; "" for none.
QString hoursMinutes(const std::optional<QDateTime>& t);

} // namespace BookingFormat

// A titled card: heading, an optional control at the right of the title, rows below.
class BookingPanel : public QFrame {
    Q_OBJECT
public:
    explicit BookingPanel(const QString& title, QWidget* control = nullptr, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    QVBoxLayout* rows() const { return rows_; }
    QHBoxLayout* titleRow() const { return titleRow_; }

private:
    QVBoxLayout* rows_;
    QHBoxLayout* titleRow_;
};

// The server's manifest of one line flight.
struct BookingManifest {
    QList<ManifestPax> passengers;
    QList<JsonObject> documents;

    // From the answer; throws RecordFormatError when a passenger does not read.
    static BookingManifest fromJson(const JsonObject& answer);
    // GET /api/booking/flights/<id>/passengers; ApiException on a refusal.
    static QCoro::Task<BookingManifest> fetch(std::shared_ptr<ApiClient> client, QString flightId);
    // The documents of one passenger.
    QList<JsonObject> documentsOf(const QString& passengerId) const;
};
