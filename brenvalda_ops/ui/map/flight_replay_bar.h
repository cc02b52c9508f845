#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class FlightTrackReplay;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;

// The bar over the map: play or pause, the current fix's time, altitude and ground speed, the
// label, the speed menu and the slider; only a message when there is no track.
class FlightReplayBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;
    static inline const QList<int> speeds{10, 30, 60, 120};

    FlightReplayBar(FlightTrackReplay& replay, QString label, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    // The speed button's menu (nullptr without a track).
    QMenu* speedMenu() const { return speedMenu_; }

private:
    // The row's parts: the figures (time, altitude, ground speed, label) and the speed button.
    QWidget* buildFigures();
    QWidget* buildSpeedButton();
    void refresh();

    QPointer<FlightTrackReplay> replay_;
    QString label_;
    QToolButton* play_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* altitude_ = nullptr;
    QLabel* groundSpeed_ = nullptr;
    QToolButton* speed_ = nullptr;
    QMenu* speedMenu_ = nullptr;
    QSlider* slider_ = nullptr;
};
