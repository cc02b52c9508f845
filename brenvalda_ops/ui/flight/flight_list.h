#pragma once

// The recorded flights of the signed-in user, of one helicopter or of everybody: one row per
// flight however many devices recorded it, grouped by day, beside the flights the company
// planned. A row opens the flight, merges it with the flight before, or deletes it.

#include "flight/flight_log.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class FlightRecorder;
class Helicopter;
class Person;
class QVBoxLayout;
class Repo;
class RecordLookup;

enum class FlightsMode { mine, helicopter, all };

// The flights of the list before they are grouped.
struct LooseFlights {
    // Representatives, newest first, with the ids of their merge groups.
    struct Flight {
        FlightLog log;
        std::vector<FlightLog> group;
    };
    std::vector<Flight> today, yesterday, earlier;
    // Every loose flight, newest first (today, yesterday and earlier in one order).
    std::vector<Flight> all;

    // The mode's recordings folded into merge groups, those linked to the expected flights
    // left out, split by the local day of their first time.
    static LooseFlights of(const RecordLookup& lookup, const std::vector<FlightLog>& recordings,
                           const QSet<QString>& linkedIds, const QString& today, const QString& yesterday);
};

class MyFlightsScreen : public QWidget {
    Q_OBJECT
public:
    MyFlightsScreen(Repo& repo, FlightRecorder* recorder, QWidget* parent = nullptr);
    ~MyFlightsScreen() override;

    FlightsMode mode() const { return mode_; }
    const std::optional<QString>& helicopterId() const { return heliId_; }
    void setMode(FlightsMode mode);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pickHeli();
    QWidget* row(const LooseFlights::Flight& flight, const std::optional<LooseFlights::Flight>& before, bool mayDelete,
                 bool mayMergeAll);
    QWidget* modeBox(const std::optional<Helicopter>& heli);
    void addFlightRows(QVBoxLayout* into, QWidget* parent, const std::vector<LooseFlights::Flight>& flights, const QString& none,
                       const LooseFlights& loose, const std::optional<Person>& person);
    void addGroup(const QString& groupId, const QString& title, qsizetype count, const std::function<void(QVBoxLayout*, QWidget*)>& fill);
    void askDelete(const QString& id, bool on);
    void deleteFlight(const QString& id);
    QDateTime now() const;
    std::vector<FlightLog> recordingsOfMode() const;

    Repo& repo_;
    QPointer<FlightRecorder> recorder_;
    FlightsMode mode_ = FlightsMode::mine;
    std::optional<QString> heliId_;
    QHash<QString, bool> open_;
    QSet<QString> asking_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QTimer rebuildSoon_;
    bool builtNarrow_ = false;
};
