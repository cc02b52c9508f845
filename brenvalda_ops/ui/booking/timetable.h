#pragma once

// The line timetable: a card summing up the stored seasons, and the page that edits them and
// writes the timetable whole. The server makes and sells the flights from it.

#include "line/booking.h"
#include "ui/widgets/page_stack.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;
class Repo;

// "07-01" as "1 Jul".
QString seasonStartLabel(const QString& start);

class TimetableCard : public QWidget {
    Q_OBJECT
public:
    explicit TimetableCard(Repo& repo, QWidget* parent = nullptr);
    // Reads the stored timetable again.
    void refresh();

private:
    Repo& repo_;
    QVBoxLayout* body_;
};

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
