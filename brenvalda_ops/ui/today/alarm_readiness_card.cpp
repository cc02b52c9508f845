/*
 * Shows a warning card for the alarm checks that fail on this device, and hides itself when there
 * is nothing to warn about. A check runs once the event loop is reached after construction and
 * again on each return to the foreground; its answer is stored in answer_, and redraw() then
 * rebuilds the whole body from it. The source is a borrowed pointer that may be null, but
 * otherwise has to outlive the card and any question still under way.
 */
#include "ui/today/alarm_readiness_card.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/material_icon.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct AlarmReadinessRow {
    // Must equal the name the source reports; a check without a row here is left out of the card.
    const char* check;
    const char* title;
    const char* explanation;
    // A setting of the phone that "Turn on" opens; a computer's sound output is no setting.
    bool phone = true;
};
constexpr AlarmReadinessRow alarmReadinessRows[] = {
    {"notifications", "Notifications", "Allow notifications for Brenvalda Ops, or the alarm cannot show."},
    {"fullScreen", "Full-screen alarms", "Lets the alarm open over the lock screen."},
    {"battery", "Battery: unrestricted", "Otherwise the phone stops the app in the background and the alarm never arrives."},
    {"sound", "Sound output", "This computer has no sound output: connect speakers or headphones, or the alarm cannot ring.", false},
};

// Returns the table row for a check name, or null for an unknown one. The pointer stays valid
// because the table is a constant with static storage.
const AlarmReadinessRow* alarmReadinessRowOf(const QString& check)
{
    for (const AlarmReadinessRow& r : alarmReadinessRows)
        if (check == QLatin1String(r.check)) return &r;
    return nullptr;
}

// The parameters are taken by value so that they live in the coroutine while it waits. The card
// may be destroyed before the answer comes, and the QPointer then turns null and the answer is
// dropped.
QCoro::Task<> alarmReadinessAsk(QPointer<AlarmReadinessCard> card, AlarmReadinessSource* source,
                                std::function<void(std::optional<AlarmReadinessSource::Readiness>)> keep)
{
    std::optional<AlarmReadinessSource::Readiness> answer = co_await source->readiness();
    if (card) keep(std::move(answer));
}

} // namespace

AlarmReadinessCard::AlarmReadinessCard(Repo& repo, const QString& dutyId, AlarmReadinessSource* source, QWidget* parent)
    : QWidget(parent), repo_(repo), dutyId_(dutyId), source_(source)
{
    setObjectName(QStringLiteral("alarm-readiness"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The user may have changed a setting while away, so the stored answer can be out of date
        // by now.
        if (state == Qt::ApplicationActive) check();
    });
    hide();
    // Asked once the card has its place: a card that takes no room is never shown, so it
    // cannot wait for that.
    QTimer::singleShot(0, this, &AlarmReadinessCard::check);
}

// An answer of notifications false, battery true and an unlisted name false gives only
// "notifications". No answer at all gives an empty list, which hides the card.
QStringList AlarmReadinessCard::missing(const std::optional<AlarmReadinessSource::Readiness>& answer)
{
    QStringList out;
    if (!answer) return out;
    for (const auto& [name, right] : *answer)
        if (!right && alarmReadinessRowOf(name)) out.append(name);
    return out;
}

void AlarmReadinessCard::check()
{
    // Without a source nothing is ever asked, so the card stays hidden as the constructor left it.
    if (!source_) return;
    QPointer<AlarmReadinessCard> self(this);
    alarmReadinessAsk(self, source_, [self](std::optional<AlarmReadinessSource::Readiness> answer) {
        if (!self) return;
        self->answer_ = std::move(answer);
        self->redraw();
    });
}

void AlarmReadinessCard::redraw()
{
    // The old body goes first, with its labels, buttons and their connections, so repeated answers
    // never stack up several cards.
    delete body_;
    body_ = nullptr;
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_);
    const QStringList off = missing(answer_);
    // Every condition must hold: somebody is signed in, the duty exists, that person has a role on
    // it, and at least one known check is off.
    const bool shows = me && duty && duty->roleOf(me->id()) && !off.isEmpty();
    setVisible(shows);
    if (!shows) return;
    body_ = new QFrame;
    body_->setObjectName(QStringLiteral("alarm-readiness-card"));
    // The look's own warning ground and its text colour, so it reads in every look.
    styleFromLook(body_, [](const DisplayTheme& theme) {
        return QStringLiteral("#alarm-readiness-card { background: %1; border-radius: 8px; } #alarm-readiness-card QLabel { color: %2; }")
            .arg(theme.scheme.errorContainer.name(QColor::HexArgb), theme.scheme.onErrorContainer.name(QColor::HexArgb));
    });
    auto* l = new QVBoxLayout(body_);
    auto* head = new QHBoxLayout;
    // Only the computer's own sound missing: no phone setting to blame.
    const bool phone = std::any_of(off.begin(), off.end(), [](const QString& name) { return alarmReadinessRowOf(name)->phone; });
    auto* icon = new IconLabel(phone ? QStringLiteral("notifications_off") : QStringLiteral("volume_off"), 22, Hud::s().onErrorContainer);
    icon->setObjectName(QStringLiteral("alarm-readiness-icon"));
    followLook(icon, [icon](const DisplayTheme& theme) { icon->setColour(theme.scheme.onErrorContainer); });
    head->addWidget(icon);
    auto* title = new QLabel(phone ? QStringLiteral("Mission alarms cannot ring outside the app on this phone")
                                   : QStringLiteral("Mission alarms cannot ring on this computer"));
    title->setObjectName(QStringLiteral("alarm-readiness-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    l->addLayout(head);
    for (const QString& name : off) {
        // Not null here, because missing() lets through only names that have a row.
        const AlarmReadinessRow* row = alarmReadinessRowOf(name);
        auto* line = new QWidget;
        line->setObjectName("alarm-readiness-" + name);
        auto* ll = new QHBoxLayout(line);
        ll->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* t = new QLabel(QString::fromUtf8(row->title));
        QFont semi = t->font();
        semi.setWeight(QFont::DemiBold);
        t->setFont(semi);
        texts->addWidget(t);
        auto* e = new QLabel(QString::fromUtf8(row->explanation));
        e->setWordWrap(true);
        texts->addWidget(e);
        ll->addLayout(texts, 1);
        l->addWidget(line);
        // A row that is no phone setting ends here, with its texts but without a button, since
        // there is nothing to open.
        if (!row->phone) continue;
        auto* fix = new QPushButton(QStringLiteral("Turn on"));
        fix->setObjectName("alarm-readiness-fix-" + name);
        AlarmReadinessSource* source = source_;
        // The button is its own context object, so the connection ends when redraw() deletes the
        // body. Nothing is redrawn after the click; the card asks again when the application
        // becomes active.
        connect(fix, &QPushButton::clicked, fix, [source, name] {
            if (source) source->fix(name);
        });
        ll->addWidget(fix);
    }
    layout()->addWidget(body_);
}
