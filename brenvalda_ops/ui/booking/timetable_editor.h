#pragma once

// The page that edits the line timetable's seasons and writes the timetable whole. The server
// makes and sells the flights from it.

#include "line/booking.h"
#include "ui/widgets/page_scaffold.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class Repo;

// One season as the page edits it.
struct TimetableSeasonForm {
    QString name;
    QString departures;
    QString seats;
    QString adult;
    QString child;
    QString infant;
    QString start;
    QSet<int> weekdays;
    LineRoute route;
    QMap<QString, LineRoute> routes;
    QString helicopterId;

    // The valid departures as typed, without repeats, in text order.
    QStringList parsedTimes() const;
};

class TimetableEditor : public PageScaffold {
    Q_OBJECT
public:
    explicit TimetableEditor(Repo& repo, QWidget* parent = nullptr);

    // false when a check failed: its message is shown and nothing is written.
    bool save();
    const QList<TimetableSeasonForm>& seasons() const { return seasons_; }

private:
    void rebuild();
    QWidget* seasonCard(int index);
    QHBoxLayout* seasonTop(int index);
    QHBoxLayout* seasonWeekdays(int index);
    QHBoxLayout* seasonFlightRow(int index);
    QHBoxLayout* seasonFares(int index);
    void fillRouteRows(int index, QWidget* rows);
    void pickStart(int index);

    Repo& repo_;
    bool enabled_ = false;
    QString days_;
    QList<TimetableSeasonForm> seasons_;
    QVBoxLayout* list_ = nullptr;
};
