#pragma once

// The two controls that pick the display mode of this device: the segmented bar of the settings
// and profile pages and the compact menu of the flight page. Both store the choice in the
// preferences at once and follow them.

#include <QMenu>
#include <QWidget>

#include "services/display_mode.h"
#include "ui/widgets/tap_area.h"

class QLabel;
class QToolButton;
class IconLabel;
class UiPrefs;

namespace DisplayModeTexts {
// The note under the bar while the mode is auto.
QString autoNote(ResolvedDisplay inForce);
} // namespace DisplayModeTexts

class DisplayModeBar : public QWidget {
    Q_OBJECT
public:
    explicit DisplayModeBar(UiPrefs& prefs, QWidget* parent = nullptr);

    QToolButton* segment(DisplayMode mode) const;
    QLabel* autoNote() const { return note_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    UiPrefs& prefs_;
    QWidget* row_;
    QList<QToolButton*> segments_;
    QLabel* note_;
    bool refreshing_ = false;
};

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
