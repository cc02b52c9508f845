#pragma once

// Who may ring a duty's crew, with which suggested texts, and the dialog in which the sender
// picks the alarm's text. Sending, following and stopping an alarm go through the alarm
// service's server requests.

#include "duty/alarm.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/person.h"

#include <QDialog>

#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace CrewAlarmRules {

// People managers, and the person in the duty's commander seat; no other crew member.
bool canSend(const Person& person, const Duty& duty);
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
