#pragma once

// The compact menu of the flight page that picks the display mode of this device. It stores the
// choice in the preferences at once and follows them.

#include "ui/widgets/tap_area.h"

#include <QMenu>

class IconLabel;
class QLabel;
class UiPrefs;

class DisplayModeMenu : public TapArea {
    Q_OBJECT
public:
    explicit DisplayModeMenu(UiPrefs& prefs, QWidget* parent = nullptr);

    // Opens the list of modes below the button (a tap does the same).
    void open();
    QMenu* menu() const { return menu_; }
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuildMenu();

    UiPrefs& prefs_;
    IconLabel* icon_;
    QLabel* label_;
    IconLabel* arrow_;
    QMenu* menu_;
    bool refreshing_ = false;
};
