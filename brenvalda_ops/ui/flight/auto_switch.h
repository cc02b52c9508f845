#pragma once

#include <QPointer>
#include <QWidget>

class FlightRecorder;
class QLabel;

// The chip of the automatic take-off and landing: its state in its colour; a tap opens the
// sheet with the two recorder settings.
class AutoSwitch : public QWidget {
    Q_OBJECT
public:
    explicit AutoSwitch(FlightRecorder* recorder, QWidget* parent = nullptr);

    // The sheet's text of the automatic mode; it says so when the user is on no open duty.
    static QString explanation(bool onDuty);
    void refresh();
    // Opens the settings sheet; it follows the recorder while open.
    void openSheet();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<FlightRecorder> recorder_;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};
