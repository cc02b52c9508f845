/*
 * Shows the last crew alarm of a duty with each member's answer, and a button that sends a new
 * one. refresh(), send() and stop() are coroutines that wait for the server, store the outcome in
 * last_ and call redraw(), which works out what is visible from the members and the store. The
 * panel can be deleted while they wait, so they carry their data in a CrewAlarmWork and test its
 * guarded pointer afterwards. Each counted question that is answered sets the timer for the next,
 * and a finished send raises CrewAlarmSent, which makes subscribed panels ask again.
 */
#include "ui/shared/alarm/crew_alarm_panel.h"

#include "model/activity.h"
#include "model/lookups.h"
#include "services/alarm_api.h"
#include "services/alarm_service.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/store_state.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

std::optional<QDateTime> crewAlarmTime(const QString& iso)
{
    // Empty or malformed text gives nothing, which live() takes as not live and the header leaves
    // out.
    QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t;
}

// A crew's chips on as many rows as they need, as tall as those rows: the cards around the
// panel lay out by size hints, which give the first row only, and in one row long names
// were cut short.
class ChipRows : public QWidget {
public:
    // The layout takes this widget as its parent, which then owns and deletes it.
    ChipRows() { new FlowLayout(this, 6, 6); }

    void fitRows()
    {
        const int height = layout()->heightForWidth(width());
        // A new minimum height starts another layout pass and perhaps another resize, so it is set
        // only when it differs. That lets the chain of resizeEvent() and fitRows() come to rest.
        if (height != minimumHeight()) setMinimumHeight(height);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        fitRows();
    }
};

// Handed to the coroutines as a parameter because parameters are copied into the coroutine's
// frame, while captures would die with the temporary lambda at its first wait. The shared client
// stays alive for the length of the call.
struct CrewAlarmWork {
    QPointer<CrewAlarmPanel> panel;
    std::shared_ptr<ApiClient> client;
    QString dutyId;
    // The number of the question, set by refresh(); send() and stop() leave it at 0.
    quint64 round = 0;
    // The send goes on when the panel closes; the store stays.
    QPointer<Repo> repo = nullptr;
};

} // namespace

CrewAlarmSent& CrewAlarmPanel::sent(const Repo& store) { return StoreState::of<CrewAlarmSent>(store); }

CrewAlarmPanel::CrewAlarmPanel(Repo& repo, const QString& dutyId, const QString& activityId, bool offerButton, bool showLast,
                               QWidget* parent)
    : QWidget(parent), repo_(repo), dutyId_(dutyId), activityId_(activityId), offerButton_(offerButton), showLast_(showLast)
{
    setObjectName(QStringLiteral("crew-alarm"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // One shot at a time: the next interval starts only from schedule(), so a slow server does not
    // gather a queue of questions.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CrewAlarmPanel::refresh);
    connect(&repo_, &Repo::changed, this, &CrewAlarmPanel::redraw);
    redraw();
    // Asked once the panel has its place: a panel with nothing to show takes no room and is
    // never shown, so it cannot wait for that.
    QTimer::singleShot(0, this, [this] {
        // From here on setDuty() may ask by itself. The timer has the panel as its context, so it
        // does not fire for one deleted before its turn.
        subscribed_ = true;
        connect(&sent(repo_), &CrewAlarmSent::changed, this, &CrewAlarmPanel::refresh);
        refresh();
    });
}

CrewAlarmPanel::~CrewAlarmPanel()
{
    timer_.stop();
    // Deleted here, while the panel's members still exist; as a child it would otherwise go only
    // after them.
    delete dialog_;
}

void CrewAlarmPanel::setDuty(const QString& dutyId, const QString& activityId)
{
    const bool other = dutyId != dutyId_;
    dutyId_ = dutyId;
    activityId_ = activityId;
    if (!other) return;
    // The old duty's alarm must not stand under the new one while the server is asked. An answer
    // still on its way for the old duty is told apart in refresh() by its duty id.
    last_.reset();
    redraw();
    // Before the first deferred refresh nothing is asked here, as that refresh will use the new
    // duty anyway.
    if (subscribed_) refresh();
}

std::shared_ptr<ApiClient> CrewAlarmPanel::client() const
{
    // A session set on the panel goes before that of the window's services. Null means there is
    // nobody to ask, and the callers then send nothing.
    if (session_) return session_->client();
    if (AppServices* services = AppScope::of(this)) return services->session().client();
    return nullptr;
}

QDateTime CrewAlarmPanel::now() const { return QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC); }

bool CrewAlarmPanel::live() const
{
    // Live means not stopped, with somebody still to answer, and younger than liveSeconds; at
    // exactly that age it no longer is.
    if (!last_ || last_->cancelled() || last_->waiting().isEmpty()) return false;
    const std::optional<QDateTime> at = crewAlarmTime(last_->at);
    return at && now() < at->addSecs(liveSeconds);
}

void CrewAlarmPanel::schedule() { timer_.start(live() ? liveRefreshMillis : idleRefreshMillis); }

void CrewAlarmPanel::refresh()
{
    // A refresh can also come from a signal or a change of duty, and a tick still pending would
    // then ask a second time.
    timer_.stop();
    std::shared_ptr<ApiClient> api = client();
    // Whoever may not read the duty's alarms is not asked for them: the server would refuse.
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_);
    if (!api || !me || !duty || !CrewAlarmRules::canSee(*me, *duty)) {
        // The timer is set even though nothing was asked, so the panel tries again once the
        // person, the duty or the client is there.
        schedule();
        return;
    }
    [](CrewAlarmWork work) -> QCoro::Task<> {
        // A failure is silent: the panel keeps what it shows and asks again.
        const CallResult<JsonObject> answer = co_await tryCall(AlarmApi::dutyAlarms(work.client, work.dutyId));
        CrewAlarmPanel* panel = work.panel.data();
        if (!panel) co_return;
        // Answers can overtake each other: the newest question's answer counts, and it sets
        // the next refresh.
        if (work.round != panel->rounds_) co_return;
        // An answer for a duty the panel no longer shows changes nothing.
        if (answer && work.dutyId == panel->dutyId_) {
            std::optional<CrewAlarm> last;
            QSet<QString> listening;
            // An answer counts as a whole or not at all: if either field is present but is not a
            // list, the alarm and the listeners shown before both stay. A missing or empty list of
            // alarms is valid and clears the last alarm.
            bool shaped = true;
            if (const Json* alarms = answer->if_contains("alarms")) {
                if (!alarms->is_array()) shaped = false;
                else if (!alarms->as_array().empty()) last = CrewAlarm::fromJson(alarms->as_array().front());
            }
            // An id for which jsonText() gives nothing is kept in its serialized JSON form instead
            // of being dropped.
            if (const Json* ids = answer->if_contains("listening")) {
                if (!ids->is_array()) shaped = false;
                else
                    for (const Json& id : ids->as_array())
                        listening.insert(jsonText(id).value_or(QString::fromUtf8(JsonText::serialize(id))));
            }
            if (shaped) {
                panel->last_ = std::move(last);
                panel->listening_ = std::move(listening);
                panel->redraw();
            }
        }
        // Also reached after a failed call, a misshapen answer or one for another duty; without it
        // the panel would stop asking.
        panel->schedule();
    }(CrewAlarmWork{this, std::move(api), dutyId_, ++rounds_});
}

void CrewAlarmPanel::send()
{
    const std::optional<Activity> activity = Lookups::activity(repo_, activityId_);
    // While one dialog is open another press does nothing.
    if (!activity || dialog_) return;
    dialog_ = new AlarmTextDialog(*activity, this);
    [](CrewAlarmWork work, QPointer<AlarmTextDialog> dialog) -> QCoro::Task<> {
        // open() returns at once, and the wait for finished() keeps the event loop free meanwhile.
        dialog->open();
        co_await qCoro(dialog.data(), &QDialog::finished);
        std::optional<std::pair<QString, bool>> chosen;
        // The dialog can go away with its panel during the wait. It is deleted later and not at
        // once, because this code may be running from within the dialog's own signal.
        if (dialog) {
            chosen = dialog->result();
            dialog->deleteLater();
        }
        CrewAlarmPanel* panel = work.panel.data();
        if (!chosen || !panel) co_return;
        // Taken only now, so that the alarm goes out with the session as it is after the dialog,
        // not as it was before.
        work.client = panel->client();
        if (!work.client) co_return;
        // Keeps the button disabled with its pending icon until the answer is in.
        panel->sending_ = true;
        panel->redraw();
        AlarmSends::begin(*work.repo, work.dutyId);
        std::optional<QString> sentId;
        const CallResult<JsonObject> answer =
            co_await tryCall(AlarmApi::sendAlarm(work.client, work.dutyId, chosen->first.trimmed(), chosen->second));
        if (answer) {
            std::optional<CrewAlarm> alarm;
            if (const Json* stored = answer->if_contains("alarm")) alarm = CrewAlarm::fromJson(*stored);
            if (alarm) sentId = alarm->id;
            if (CrewAlarmPanel* p = work.panel.data()) {
                // Shown straight away, without waiting for the next refresh. An answer with no
                // readable alarm leaves last_ as it was.
                if (alarm) p->last_ = alarm;
                showMessage(p, QStringLiteral("Alarm sent to the crew"));
            }
        }
        // Comes before the test of the panel, so that begin() gets its end() even when the panel
        // has closed. After a failed send the id is empty.
        if (work.repo) AlarmSends::end(*work.repo, work.dutyId, sentId);
        panel = work.panel.data();
        // A panel closed half-way tells nobody: the alarm went out all the same.
        if (!panel) co_return;
        if (!answer) showMessage(panel, "Alarm not sent: " + answer.error(), {.error = true});
        panel->sending_ = false;
        panel->redraw();
        // Raised after a failure too. This panel is subscribed as well, and its new question
        // outdates one asked before the send, whose answer may not know the new alarm.
        CrewAlarmPanel::sent(panel->repo_).increment();
    }(CrewAlarmWork{this, nullptr, dutyId_, 0, &repo_}, dialog_);
}

void CrewAlarmPanel::stop()
{
    std::shared_ptr<ApiClient> api = client();
    if (!api || !last_) return;
    // The id is passed by value, since a refresh may replace last_ while the call is under way.
    [](CrewAlarmWork work, QString alarmId) -> QCoro::Task<> {
        const CallResult<JsonObject> answer = co_await tryCall(AlarmApi::cancelAlarm(work.client, alarmId));
        CrewAlarmPanel* panel = work.panel.data();
        if (!panel) co_return;
        if (!answer) {
            showMessage(panel, "Could not stop it: " + answer.error(), {.error = true});
            co_return;
        }
        std::optional<CrewAlarm> after;
        if (const Json* stored = answer->if_contains("alarm")) after = CrewAlarm::fromJson(*stored);
        // The alarm as the server now has it takes the place of the old one. An answer without one
        // empties last_, and the block goes until a refresh brings an alarm again.
        panel->last_ = std::move(after);
        panel->redraw();
    }(CrewAlarmWork{this, std::move(api), dutyId_}, last_->id);
}

// What stays the same stays: the panel asks the server again every few seconds, and a new
// button would be taken from under the person's pointer or keyboard focus.
void CrewAlarmPanel::redraw()
{
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_);
    const bool maySend = offerButton_ && me && duty && CrewAlarmRules::canSend(*me, *duty);
    // With showLast_ off the alarm is still fetched and kept, and still decides how soon to ask
    // again; it is just not drawn.
    const std::optional<CrewAlarm> shown = showLast_ ? last_ : std::nullopt;
    // With neither button nor alarm the panel hides itself and so takes no room in the layout
    // around it.
    setVisible(maySend || shown);
    if (!body_) {
        body_ = new QWidget;
        auto* l = new QVBoxLayout(body_);
        l->setContentsMargins(0, 0, 0, 0);
        layout()->addWidget(body_);
    }
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    if (!maySend) {
        // The guarded pointer turns null by itself and deleting null does nothing, so this can run
        // at every redraw. A deleted widget also leaves its layout.
        delete sendButton_.data();
    } else {
        // Position 0 keeps the button above the alarm block, even when the block was there first.
        if (!sendButton_) column->insertWidget(0, sendButton_ = sendButton());
        showSendState(*duty, *me);
    }
    if (!shown) {
        delete block_.data();
    } else {
        if (!block_) column->addWidget(block_ = lastAlarmBlock());
        showLastAlarm(*shown, me && CrewAlarmRules::canStop(*me, shown->byId));
    }
}

QPushButton* CrewAlarmPanel::sendButton()
{
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("crew-alarm-send"));
    button->setMinimumHeight(48);
    button->setIconSize(QSize(18, 18));
    button->setProperty("danger", true);
    button->setProperty("filled", true);
    button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 6px; font-weight: 600; }"));
    connect(button, &QPushButton::clicked, this, &CrewAlarmPanel::send);
    return button;
}

void CrewAlarmPanel::showSendState(const Duty& duty, const Person& me)
{
    const QStringList recipients = CrewAlarmRules::recipients(duty, me.id());
    const QString text = recipients.isEmpty() ? QStringLiteral("Alert crew (nobody else on the crew card)") : QStringLiteral("Alert crew");
    if (sendButton_->text() != text) sendButton_->setText(text);
    const QString icon = sending_ ? QStringLiteral("pending") : QStringLiteral("campaign");
    // Icons cannot be compared, so the name of the one in place is kept as a property and the icon
    // is set only when the name changes.
    if (sendButton_->property("iconName").toString() != icon) {
        sendButton_->setIcon(materialIcon(icon));
        sendButton_->setProperty("iconName", icon);
    }
    sendButton_->setEnabled(!sending_ && !recipients.isEmpty());
}

// Builds the empty frame once; showLastAlarm() fills it. That method finds the parts by the object
// names given here and uses the icon, the labels and the chip row without a test for null, so a
// name must change in both places.
QFrame* CrewAlarmPanel::lastAlarmBlock()
{
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("crew-alarm-last"));
    auto* bl = new QVBoxLayout(block);
    auto* head = new QHBoxLayout;
    auto* icon = new IconLabel(QStringLiteral("notifications_none"), 20, ScreenColours::now().idle);
    icon->setObjectName(QStringLiteral("crew-alarm-icon"));
    head->addWidget(icon);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("crew-alarm-header"));
    head->addWidget(title, 1);
    bl->addLayout(head);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("crew-alarm-text"));
    QFont small = text->font();
    // The point size is -1 when the font was set in pixels. Then 13 pixels become 13 * 9 / 10 = 11
    // in whole numbers, and nothing goes below 8.
    if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.9);
    else small.setPixelSize(qMax(8, small.pixelSize() * 9 / 10));
    text->setFont(small);
    text->setWordWrap(true);
    bl->addWidget(text);
    auto* chips = new ChipRows;
    chips->setObjectName(QStringLiteral("crew-alarm-chips"));
    bl->addWidget(chips);
    return block;
}

void CrewAlarmPanel::showLastAlarm(const CrewAlarm& alarm, bool mayStop)
{
    const bool isLive = live();
    auto* icon = block_->findChild<IconLabel*>(QStringLiteral("crew-alarm-icon"));
    icon->setIcon(isLive ? QStringLiteral("notifications_active") : QStringLiteral("notifications_none"));
    icon->setColour(isLive ? ScreenColours::now().red : ScreenColours::now().idle);
    QString header = QStringLiteral("Alarm");
    if (const std::optional<QDateTime> at = crewAlarmTime(alarm.at)) header += u' ' + hhmm(toLocal(*at));
    const QStringList crew = alarm.crew();
    // A stopped alarm gives no count. Otherwise, with a crew of 5 of whom 2 are still waiting, it
    // reads "3 of 5 answered".
    if (alarm.cancelled()) header += QStringLiteral(" · stopped");
    else header += QStringLiteral(" · %1 of %2 answered").arg(crew.size() - alarm.waiting().size()).arg(crew.size());
    auto* title = block_->findChild<QLabel*>(QStringLiteral("crew-alarm-header"));
    if (title->text() != header) title->setText(header);
    auto* stopButton = block_->findChild<QPushButton*>(QStringLiteral("crew-alarm-stop"));
    if (!(isLive && mayStop)) {
        // The button goes once the alarm is no longer live or the person may not stop it; if there
        // was none, this deletes null.
        delete stopButton;
    } else if (!stopButton) {
        stopButton = new QPushButton(QStringLiteral("Stop alarm"));
        stopButton->setObjectName(QStringLiteral("crew-alarm-stop"));
        stopButton->setFlat(true);
        connect(stopButton, &QPushButton::clicked, this, &CrewAlarmPanel::stop);
        // Item 0 is the head row that lastAlarmBlock() adds first. Anything put above it there
        // would make this cast wrong.
        static_cast<QHBoxLayout*>(block_->layout()->itemAt(0)->layout())->addWidget(stopButton);
    }
    QString line = u'"' + alarm.text + u'"';
    if (!alarm.byName.isEmpty()) line += QStringLiteral(" · ") + alarm.byName;
    auto* text = block_->findChild<QLabel*>(QStringLiteral("crew-alarm-text"));
    if (text->text() != line) text->setText(line);
    // The chips show nothing to press: made again when one of them reads otherwise.
    std::vector<ChipLook> looks;
    // Four entries for each member: id, label, icon and colour. The red flag needs no entry of its
    // own, as it is set only together with the label that ends in "Not reachable".
    QStringList shown;
    for (const QString& member : crew) {
        looks.push_back(chipLook(alarm, member, isLive));
        shown << member << looks.back().label << looks.back().icon << looks.back().colour.name(QColor::HexArgb);
    }
    auto* chips = static_cast<ChipRows*>(block_->findChild<QWidget*>(QStringLiteral("crew-alarm-chips")));
    // Joined with a control character that names do not normally hold, so that neighbouring
    // entries do not run into each other.
    const QString signature = shown.join(QChar(0x1f));
    if (chips->property("shown").toString() == signature) return;
    chips->setProperty("shown", signature);
    QLayout* rows = chips->layout();
    // takeAt() hands the item over to the caller, and an item does not own its widget, so both are
    // deleted.
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < looks.size(); ++i) {
        QFrame* chip = memberChip(crew[static_cast<qsizetype>(i)], looks[i]);
        rows->addWidget(chip);
        // A new child of a parent already on screen does not appear at once by itself; it is shown
        // here, before the rows are measured.
        chip->show();
    }
    // New chips can need more or fewer rows at an unchanged width, when no resize event would come
    // to fit them.
    chips->fitRows();
}

CrewAlarmPanel::ChipLook CrewAlarmPanel::chipLook(const CrewAlarm& alarm, const QString& member, bool isLive) const
{
    const std::optional<Person> person = Lookups::person(repo_, member);
    const QString name = person ? person->fullName() : QStringLiteral("Someone");
    QString ackAt;
    for (const auto& [id, at] : alarm.acks)
        if (id == member) ackAt = at;
    bool unreachable = false;
    for (const auto& [id, at] : alarm.unreachable) unreachable = unreachable || id == member;
    ChipLook look{name, QStringLiteral("hourglass_empty"), ScreenColours::now().idle, false};
    // The order of the cases decides: an answer outweighs everything, so a member listed both as
    // unreachable and as having answered gets the check mark. Unreachable comes next, then a
    // stopped alarm. Whoever is left keeps the hourglass.
    if (unreachable && !alarm.ackedBy(member)) {
        look = {name + QStringLiteral(" · Not reachable"), QStringLiteral("error_outline"), ScreenColours::now().red, true};
    } else if (alarm.ackedBy(member)) {
        const std::optional<QDateTime> t = crewAlarmTime(ackAt);
        // A time the server wrote in another form is shown as it came.
        look = {name + u' ' + (t ? hhmm(toLocal(*t)) : ackAt), QStringLiteral("check_circle"), ScreenColours::now().go, false};
    } else if (alarm.cancelled()) {
        look.icon = QStringLiteral("remove_circle_outline");
    } else if (isLive && !listening_.contains(member)) {
        look.label = name + QStringLiteral(" · app not reachable");
    }
    return look;
}

QFrame* CrewAlarmPanel::memberChip(const QString& member, const ChipLook& look)
{
    auto* chip = new QFrame;
    chip->setObjectName("crew-alarm-member-" + member);
    // The selector names this one frame, because a plain rule would reach the labels inside as
    // well and draw a border round them. The object name carries the member's id and so differs
    // from chip to chip.
    chip->setStyleSheet("QFrame#" + chip->objectName() + " { border: 1px solid palette(mid); border-radius: 12px; }");
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* cl = new QHBoxLayout(chip);
    cl->setContentsMargins(6, 2, 8, 2);
    cl->addWidget(new IconLabel(look.icon, 16, look.colour));
    auto* chipText = new QLabel(look.label);
    chipText->setObjectName(QStringLiteral("crew-alarm-member-label"));
    chipText->setStyleSheet(look.red ? QStringLiteral("color: %1; border: none;").arg(cssColour(ScreenColours::now().red))
                                     : QStringLiteral("border: none;"));
    cl->addWidget(chipText);
    return chip;
}
