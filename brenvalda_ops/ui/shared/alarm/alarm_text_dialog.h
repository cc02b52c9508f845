#pragma once

// The dialog in which the sender of a crew alarm picks its text, and the texts it suggests.

#include "comms/alarm.h"
#include "model/activity.h"

#include <QDialog>

#include <optional>
#include <utility>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace CrewAlarmRules {

// The activity's "alarmPresets", trimmed, blank ones dropped, in stored order.
QStringList presets(const Activity& activity);
// The HEMS texts when name and operation mention hems (any capitals), else the general ones.
QStringList defaultPresets(const Activity& activity);

} // namespace CrewAlarmRules

// "Alert the crew": suggested texts as choices, the text (at most 500 characters) and the
// stealth box. Completes with the trimmed text and the stealth flag, or with nothing.
class AlarmTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlarmTextDialog(const Activity& activity, QWidget* parent = nullptr);

    QStringList offered() const { return offered_; }
    QString heading() const { return heading_; }
    // The trimmed text and the stealth flag once accepted.
    std::optional<std::pair<QString, bool>> result() const;

private:
    void refresh();

    QStringList offered_;
    QString heading_;
    QList<QPushButton*> chips_;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* stealth_ = nullptr;
    QPushButton* ring_ = nullptr;
};
