#pragma once

// Who may ring a duty's crew, and the panel that rings it. Sending, following and stopping an
// alarm go through the alarm service's server requests.

#include "comms/alarm.h"
#include "model/duty.h"
#include "model/person.h"
#include "ui/shared/alarm/alarm_text_dialog.h"
#include "ui/shared/alarm/crew_alarm_sent.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class ApiClient;
class QFrame;
class QPushButton;
class Repo;
class Session;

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
    // The panel's parts, made once and then shown as things stand: the send button, and the
    // last alarm with a chip per crew member.
    QPushButton* sendButton();
    void showSendState(const Duty& duty, const Person& me);
    QFrame* lastAlarmBlock();
    void showLastAlarm(const CrewAlarm& alarm, bool mayStop);
    struct ChipLook {
        QString label;
        QString icon;
        QColor colour;
        bool red = false;
    };
    ChipLook chipLook(const CrewAlarm& alarm, const QString& member, bool isLive) const;
    QFrame* memberChip(const QString& member, const ChipLook& look);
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
    QPointer<QPushButton> sendButton_;
    QPointer<QFrame> block_;
};
