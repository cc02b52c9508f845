#pragma once

// The coloured label of one line trip, the colour of a trip type, and the dialog that edits a
// list of trips (a day's, or a day plan's with its name).

#include "line/line_plan.h"
#include "line/planned_links.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <variant>

class QLineEdit;
class QVBoxLayout;
class Repo;


// The type's colour; a grey blue when it has none.
QColor tripColor(const LineRoute& type);

class TripLabel : public QFrame {
    Q_OBJECT
public:
    TripLabel(const LineTrip& trip, double size, const std::optional<LineCancellation>& cancellation = std::nullopt,
              QWidget* parent = nullptr);

    QString mainText() const;
    bool whollyCancelled() const { return wholly_; }
    int cancelledSectors() const { return cancelledSectors_; }
    bool suspended() const { return suspended_; }
    QColor colour() const { return colour_; }
    static QString tip(const LineTrip& trip, const std::optional<LineCancellation>& cancellation);

private:
    LineTrip trip_;
    bool wholly_ = false;
    int cancelledSectors_ = 0;
    bool suspended_ = false;
    QColor colour_;
};

// Trips as the dialog gives them: a day's list, or a day plan (empty id) when it edits a plan.
using TripsResult = std::variant<QList<LineTrip>, LineDayPlan>;

class TripsDialog : public QDialog {
    Q_OBJECT
public:
    TripsDialog(QWidget* context, Repo& repo, const QString& title, const QList<LineTrip>& trips, bool editsPlan,
                const QString& name = {});

    // None on "Cancel" or when dismissed.
    static QCoro::Task<std::optional<TripsResult>> ask(QWidget* context, Repo& repo, QString title, QList<LineTrip> trips,
                                                        bool editsPlan, QString name = {});
    std::optional<TripsResult> result() const { return result_; }
    // The rows as trips, by time; none when a time does not read.
    std::optional<QList<LineTrip>> trips() const;

private:
    struct Row {
        QString time;
        LineRoute route;
    };
    void rebuild();
    void addRow();
    void trySave();

    Repo& repo_;
    bool editsPlan_;
    QString name_;
    QList<Row> rows_;
    QVBoxLayout* rowsLayout_;
    std::optional<TripsResult> result_;
};
