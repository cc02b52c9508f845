#pragma once

// The FMS set-up pages of the leg the crew is about to fly, with the values the system knows.
// It finds the duty, flight, leg, helicopter and weather by itself from the flight recorder;
// the crew only picks the leg when the duty's flight has several.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class FlightRecorder;
class Leg;
class QHBoxLayout;
class PageScaffold;
class QScrollArea;
class Repo;

class FmsSetupScreen : public QWidget {
    Q_OBJECT
public:
    // Without a recorder the screen takes that of its window's services when first shown.
    explicit FmsSetupScreen(Repo& repo, FlightRecorder* recorder = nullptr, QWidget* parent = nullptr);

    // Pushes the screen as a page on top of context's window; false when it has no page stack.
    // Without a recorder the page finds its window's when shown.
    static bool open(QWidget* context, Repo& repo, FlightRecorder* recorder = nullptr);

    std::optional<QString> chosenLegId() const { return chosenLegId_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void attach(FlightRecorder* recorder);
    void rebuild();
    QHBoxLayout* legChips(const QList<Leg>& legs, const std::optional<Leg>& leg);

    Repo& repo_;
    QPointer<FlightRecorder> recorder_;
    std::optional<QString> chosenLegId_;
    PageScaffold* scaffold_;
    QScrollArea* scroll_;
    QTimer rebuildSoon_;
};
