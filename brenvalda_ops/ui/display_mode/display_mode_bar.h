#pragma once

// The segmented bar of the settings and profile pages that picks the display mode of this
// device. It stores the choice in the preferences at once and follows them.

#include "services/display_mode.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;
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
