#pragma once

// One recorded flight: its date and helicopter, who recorded it, its times and event tiles.
// Its recorder or a people manager corrects it here or deletes it; anyone else only reads.

#include "flight/flight_log.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class AutoField;
class EventGrid;
class FlightRecorder;
class QLabel;
class QVBoxLayout;
class Repo;

class FlightDetailScreen : public QWidget {
    Q_OBJECT
public:
    FlightDetailScreen(Repo& repo, FlightRecorder* recorder, QString flightLogId, QWidget* parent = nullptr);

    const QString& flightLogId() const { return id_; }
    // The signed-in person recorded the flight or manages people.
    static bool mayEdit(const Repo& repo, const FlightLog& log);
    void rebuild();

    // The base of a time typed by hand: the event's time, else the first time, else now.
    static QDateTime setTimeBase(const FlightLog& log, FlightEvent event, const QDateTime& now);
    // The hand-set time on the base's local day with the picked hour and minute.
    void setTime(FlightEvent event, const QTime& picked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct DetailFacts;
    void showDeleted();
    void addTitleRow(const DetailFacts& f);
    void addChips(const DetailFacts& f);
    void addEventGrid(const DetailFacts& f);
    void addSourcesAndMerged(const FlightLog& log);
    void addTrack(const DetailFacts& f);
    void addFlightPlan(const FlightLog& log);
    void addFolder(const FlightLog& log);
    void deleteFlight();
    void typeTime(FlightEvent event);

    Repo& repo_;
    QPointer<FlightRecorder> recorder_;
    QString id_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    // The note outlives the rebuilds so that typing in it is not lost.
    AutoField* note_ = nullptr;
    QTimer rebuildSoon_;
    QPointer<EventGrid> grid_;
    // The last build found the server client (the track's tiles and the folder's buttons).
    bool builtWithClient_ = false;
};
