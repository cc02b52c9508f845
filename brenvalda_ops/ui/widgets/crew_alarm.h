#pragma once

// Who may ring a duty's crew, with which suggested texts, and the dialog in which the sender
// picks the alarm's text. Sending, following and stopping an alarm go through the alarm
// service's server requests.

#include "comms/alarm.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/person.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>

class ApiClient;
class Repo;
class Session;
class QCheckBox;
class QFrame;
class QLineEdit;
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

// Counts the alarms sent from this application: every shown panel refreshes on each change.
class CrewAlarmSent : public QObject {
    Q_OBJECT
public:
    int count() const { return count_; }
    void increment();

Q_SIGNALS:
    void changed(int count);

private:
    int count_ = 0;
};

// Sends, follows and stops the crew alarm of one duty. With the button: "Alert crew" for the
// duty's captain and people managers. With the last alarm: who answered, who is waited for and
// whose app is not listening, and "Stop alarm" for its sender and people managers. Takes no
// room when it has neither to show.
class CrewAlarmPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 liveSeconds = 30 * 60;
    static constexpr int liveRefreshMillis = 3'000;
    static constexpr int idleRefreshMillis = 30'000;

    CrewAlarmPanel(Repo& repo, const QString& dutyId, const QString& activityId, bool offerButton, bool showLast,
                   QWidget* parent = nullptr);
    ~CrewAlarmPanel() override;

    // The alarms sent from the store's program.
    static CrewAlarmSent& sent(const Repo& store);

    // The sign-in whose server client the panel uses; the window's services when none.
    void setSession(Session* session) { session_ = session; }
    // Another duty forgets the last alarm and asks at once.
    void setDuty(const QString& dutyId, const QString& activityId);
    // The dialog the panel opens to ask for the text (for tests to answer); nullptr when none.
    AlarmTextDialog* dialog() const { return dialog_; }

    const std::optional<CrewAlarm>& lastAlarm() const { return last_; }
    const QSet<QString>& listening() const { return listening_; }
    bool isSending() const { return sending_; }
    // Running, somebody still waited for, and sent less than 30 minutes ago.
    bool live() const;
    // The wait before the next refresh; -1 when none is pending.
    int nextRefreshMillis() const { return timer_.isActive() ? timer_.interval() : -1; }

    void refresh();
    void send();
    void stop();

private:
    std::shared_ptr<ApiClient> client() const;
    void redraw();
    // The panel's parts: the send button, and the last alarm with a chip per crew member.
    QPushButton* sendButton(const Duty& duty, const Person& me);
    QFrame* lastAlarmBlock(const CrewAlarm& alarm, bool mayStop);
    QFrame* memberChip(const CrewAlarm& alarm, const QString& member, bool isLive);
    void schedule();
    QDateTime now() const;

    Repo& repo_;
    QString dutyId_;
    QString activityId_;
    bool offerButton_;
    bool showLast_;
    Session* session_ = nullptr;
    std::optional<CrewAlarm> last_;
    QSet<QString> listening_;
    QTimer timer_;
    bool sending_ = false;
    bool subscribed_ = false;
    quint64 rounds_ = 0;
    QPointer<AlarmTextDialog> dialog_;
    QWidget* body_ = nullptr;
};
