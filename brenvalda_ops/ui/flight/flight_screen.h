#pragma once

// The shell's "flight" section: the crew's page for recording the flight being flown. It shows
// the recorder's state, the helicopter to record, the running times and the four event tiles,
// and leads to the flight list and the flight detail.

#include "duty/duty_helicopter.h"
#include "flight/flight_log.h"
#include "services/flight_recorder.h"
#include "ui/flight/flight_pickers.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppServices;
class EventGrid;
struct EventActions;
class SensorStrip;
class QVBoxLayout;
class Repo;

class FlightScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshMillis = 6000;
    // While a flight records, its track points alone rebuild the page at most this often.
    static constexpr int liveMillis = 250;
    static inline const QString lastHeliKey = QStringLiteral("flight.lastHeli");

    // Without a recorder the screen takes that of its window's services when first shown.
    explicit FlightScreen(Repo& repo, FlightRecorder* recorder = nullptr, QWidget* parent = nullptr);
    ~FlightScreen() override;

    FlightRecorder* recorder() const { return recorder_; }
    std::optional<QString> currentHelicopter();
    std::optional<QString> shownHelicopter();
    void rebuild();
    int builds() const { return builds_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void attach(FlightRecorder* recorder);
    // A hidden page waits until it is shown.
    void scheduleRebuild();
    void rebuildIfShown();
    // A notice from the store or the recorder: one that adds only track points to the flight
    // being recorded waits for liveMillis since the last rebuild, any other rebuilds in the next pass.
    void followRecording(bool recorderOnly);
    // The recorder's state and the fields of its flight other than the track, by their stamps.
    QString recordingKey() const;
    void chooseHeli(std::function<void()> then = {});
    void heliSynced();
    QCoro::Task<> press(FlightEvent event);
    QWidget* heliBar(const std::optional<QString>& heliId);
    QWidget* finishedBar(const FlightLog& log);
    void clearColumn();
    void addTitleRow(AppServices* services);
    void addControls(AppServices* services);
    void addSensors();
    void addRecorderNotice();
    EventActions eventActions(const std::optional<FlightLog>& active, bool finished);
    void addSampleButton(const std::optional<QString>& shown);
    // Where the expected flight goes, for the take-off and landing tiles.
    QMap<FlightEvent, QString> expectedPlaces();

    Repo& repo_;
    QPointer<FlightRecorder> recorder_;
    std::optional<QString> picked_;
    FollowChoice<QString> follow_;
    QTimer refresh_;
    QTimer rebuildSoon_;
    QElapsedTimer built_;
    QString builtKey_;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    int builtWidthClass_ = -1;
    bool stale_ = false;
    int builds_ = 0;
    QPointer<SensorStrip> sensors_;
    // The grid shown last, whose looks the next one moves on from.
    QPointer<EventGrid> grid_;
};

// Opens the recording's detail page above the widget's page.
QWidget* openFlight(QWidget* from, Repo& repo, FlightRecorder* recorder, const QString& flightLogId);
