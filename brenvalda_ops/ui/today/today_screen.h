#pragma once

// The shell's "today" section: the day's duty of the signed-in person. It works out what to
// show on every change of the store or of the tab's choices, follows the person's current
// duty, resets at the change of the calendar day, and frames the page in a pulsing red
// dashed border while it shows something other than the current duty.

#include "model/record_changes.h"
#include "ui/today/duty_views.h"
#include "ui/today/today_choice.h"
#include "ui/today/today_context.h"
#include "ui/widgets/keyed_parts.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class AlarmReadinessSource;
class OffDutyFrame;
class PageBody;
class RebuildGate;
class Repo;
class Session;
class SyncService;
class UiPrefs;
class TodayScreen : public QWidget {
    Q_OBJECT
public:
    // Without prefs the screen takes those of its window's services (its own when there are none).
    TodayScreen(Repo& repo, UiPrefs* prefs = nullptr, DutyActions::Clock clock = {}, QWidget* parent = nullptr);
    ~TodayScreen() override;

    const TodayChoice& choice() const { return choice_; }
    OffDutyFrame* frame() const { return frame_; }
    UiPrefs& prefs();
    // The day-change check the 20-second timer runs.
    void checkDay();
    // The choice of the store, the tab and the clock as they are now.
    const TodayChoice& freshChoice();
    // Jumps to the current duty, else to today's rostered duty.
    void currentDuty(bool quiet);
    // "Current duty": one synchronisation, waited for at most 8 seconds, then currentDuty.
    void refreshCurrentDuty();
    // Places the cards of the choice and builds each one again, now.
    void rebuild();
    // The device's alarm checks for the readiness card of an open duty; none shows no card.
    void setAlarmReadiness(AlarmReadinessSource* source);
    AlarmReadinessSource* alarmReadiness() const { return alarmReadiness_; }
    // The server the screen talks to; without, the window's services.
    void setServer(Session* session, SyncService* sync)
    {
        session_ = session;
        sync_ = sync;
    }
    // "Close duty": the server closes the shown day of the activity.
    void closeDay(const Activity& activity, const QString& day);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    // The parts' Tab stops in the page's order again, once the cards built just now are in.
    void orderTabsSoon();
    void prefsChanged();
    void relayout();
    std::vector<KeyedParts::Part> partsFor(const TodayChoice& c);
    QWidget* card(const QString& key);
    QWidget* buildCard(const QString& key);
    QWidget* openDutyCard(const QString& kind, const TodayChoice& c, const TodayContext& ctx, const QDateTime& t);
    QWidget* finishRow(const TodayChoice& c, const TodayContext& ctx);
    TodayActions actions();
    void follow();
    void remember();
    void preselect();
    void start();
    QDateTime now() const;
    TodayContext context();

    Repo& repo_;
    UiPrefs* prefs_ = nullptr;
    std::unique_ptr<UiPrefs> ownPrefs_;
    DutyActions::Clock clock_;
    PageBody* body_ = nullptr;
    OffDutyFrame* frame_ = nullptr;
    QTimer dayTimer_;
    QString seenDay_;
    TodayChoice choice_;
    bool choiceDirty_ = true;
    std::uint64_t choiceRevision_ = 0;
    RecordInterest choiceReads_;
    QString signature_;
    std::unique_ptr<KeyedParts> parts_;
    RebuildGate* gate_ = nullptr;
    // A change came while the page was hidden: it lays out again when shown.
    bool staleHidden_ = false;
    bool tabsPending_ = false;
    bool attached_ = false;
    AlarmReadinessSource* alarmReadiness_ = nullptr;
    Session* session_ = nullptr;
    SyncService* sync_ = nullptr;
    // The device's own readiness once the window's services are known, unless one was set.
    std::unique_ptr<AlarmReadinessSource> ownReadiness_;
};
