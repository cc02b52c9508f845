/*
 * Shows the alarms that AlarmService reports as ringing, on a full-surface background in a quiet
 * or a loud colour. refresh() reads the service, sets quiet_, throws the old content away and has
 * the build methods fill a new column, so those methods rely on content_ and quiet_ being set
 * first. Clicks go back to the service, except for the mute question, which lives in
 * confirmingMute_ and is shown by another refresh(). With nothing ringing there is no content.
 */
#include "ui/alarm/alarm_screen.h"

#include "flight/flight_log.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/alarm/alarm_pulse.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The font is set through QFont and the style sheet carries only the colours, because a style
// sheet font would override the weight and letter spacing that callers set afterwards. alpha runs
// from 0 to 255: 230 gives an opacity of about 0.9.
QLabel* alarmText(const QString& text, int pixelSize, int alpha, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(withOpacity(ScreenColours::now().onFill, alpha / 255.0))));
    return label;
}

QPushButton* alarmLinkButton(const QString& text, const QString& name, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " font-size: 12px; text-decoration: underline; font-weight: %2; }")
                              .arg(cssColour(withOpacity(ScreenColours::now().onFill, 178 / 255.0)))
                              .arg(bold ? 700 : 400));
    return button;
}

} // namespace

AlarmScreen::AlarmScreen(AlarmService& service, Repo& repo, QWidget* parent)
    : QWidget(parent), service_(service), repo_(repo)
{
    setObjectName(QStringLiteral("alarm-screen"));
    setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Must come after the layout is installed, since refresh() adds the content to it.
    refresh();
}

void AlarmScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), quiet_ ? ScreenColours::now().alarmQuiet : ScreenColours::now().alarmLoud);
}

void AlarmScreen::refresh()
{
    const QList<CrewAlarm>& ringing = service_.ringing();
    // Deleted later, not at once: a button inside this content may still be delivering its click
    // when a refresh runs.
    if (content_) content_->deleteLater();
    content_ = nullptr;
    // Leaves content_ null and quiet_ as it was. The return also protects last() below, which
    // needs a list that is not empty.
    if (ringing.isEmpty()) return;
    const CrewAlarm& newest = ringing.last();
    // One loud alarm makes the whole screen loud. With two stealth alarms and one ordinary alarm
    // ringing, quiet_ is false, even if the newest is a stealth one.
    quiet_ = std::all_of(ringing.begin(), ringing.end(), [](const CrewAlarm& a) { return a.stealth; });
    const QColor colour = quiet_ ? ScreenColours::now().alarmQuiet : ScreenColours::now().alarmLoud;

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("alarm-content"));
    content_->setMaximumWidth(560);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AlarmPulse(content_), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    buildHeading(column, newest);
    buildMessage(column, newest, int(ringing.size()));
    buildAnswer(column, colour);
    column->addSpacing(28);
    buildMute();

    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->addStretch();
    outer->addWidget(content_, 0, Qt::AlignHCenter);
    outer->addStretch();
    // Old stretches of a previous content go with it.
    while (outer->count() > 3) {
        QLayoutItem* item = outer->takeAt(0);
        delete item;
    }
}

// The alarm's kind in large letters, then where it rings: the activity and the duty.
void AlarmScreen::buildHeading(QVBoxLayout* column, const CrewAlarm& newest)
{
    // The wording follows quiet_, which covers the whole ringing list, while the lines below
    // describe the newest alarm alone.
    auto* heading = alarmText(quiet_ ? QStringLiteral("STEALTH ALARM") : QStringLiteral("MISSION ALARM"), 26, 255, content_, true);
    heading->setObjectName(QStringLiteral("alarm-heading"));
    QFont hf = heading->font();
    hf.setWeight(QFont::Black);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    heading->setFont(hf);
    column->addWidget(heading);

    QStringList where;
    // A lookup that finds nothing drops its part, and with neither part found the line is not
    // added at all.
    if (const std::optional<Activity> activity = Lookups::activity(repo_, newest.activityId)) where << activity->displayName();
    if (const std::optional<Duty> duty = Lookups::duty(repo_, newest.dutyId)) where << duty->label();
    if (!where.isEmpty()) {
        auto* line = alarmText(where.join(QStringLiteral(" · ")), 15, 230, content_);
        line->setObjectName(QStringLiteral("alarm-where"));
        column->addWidget(line);
    }
}

// The newest alarm's text, who sent it and when, and how many more ring behind it.
void AlarmScreen::buildMessage(QVBoxLayout* column, const CrewAlarm& newest, int ringingCount)
{
    column->addSpacing(24);
    auto* text = alarmText(newest.text, 28, 255, content_);
    text->setObjectName(QStringLiteral("alarm-text"));
    QFont tf = text->font();
    tf.setWeight(QFont::DemiBold);
    text->setFont(tf);
    column->addWidget(text);
    column->addSpacing(16);
    QStringList from;
    if (!newest.byName.isEmpty()) from << QStringLiteral("From ") + newest.byName;
    // A time that does not parse is left out, so the line then shows the sender alone.
    if (const std::optional<QDateTime> at = FlightTime::parse(toJson(newest.at))) from << hhmm(toLocal(*at));
    auto* fromLine = alarmText(from.join(QStringLiteral(" · ")), 15, 217, content_);
    fromLine->setObjectName(QStringLiteral("alarm-from"));
    column->addWidget(fromLine);
    if (ringingCount > 1) {
        // The newest is already on screen, so three ringing alarms are announced as two more.
        const int others = ringingCount - 1;
        auto* more = alarmText(counted(others, QStringLiteral("more alarm")),
                               15, 217, content_);
        more->setObjectName(QStringLiteral("alarm-more"));
        column->addWidget(more);
    }
}

// The one large button that answers the newest alarm.
void AlarmScreen::buildAnswer(QVBoxLayout* column, const QColor& colour)
{
    column->addSpacing(32);
    // Reverses the screen's colours: icon and text take the background colour on a button filled
    // with onFill.
    auto* answer = new QPushButton(materialIcon(QStringLiteral("check_circle"), colour),
                                   quiet_ ? QStringLiteral("Got it") : QStringLiteral("On my way"), content_);
    answer->setObjectName(QStringLiteral("alarm-answer"));
    answer->setMinimumHeight(64);
    answer->setIconSize(QSize(28, 28));
    answer->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-size: 20px; font-weight: 600;"
                                         " border: none; border-radius: 12px; }")
                              .arg(cssColour(ScreenColours::now().onFill), colour.name()));
    // Looks up the newest alarm at the moment of the click instead of capturing the one drawn,
    // since the list can change in between and a kept reference could dangle. An empty list makes
    // the click do nothing.
    connect(answer, &QPushButton::clicked, this, [this] {
        if (service_.ringing().isEmpty()) return;
        service_.answer(service_.ringing().last());
    });
    column->addWidget(answer);
}

// The row has three states, tested in this order: already muted (offers Unmute), not yet asked
// (offers Mute), and asked (Cancel or Yes). A running mute wins over an open question. Needs
// content_ with its column layout in place.
void AlarmScreen::buildMute()
{
    auto* row = new QWidget(content_);
    row->setObjectName(QStringLiteral("alarm-mute-row"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    const auto small = [row](const QString& text) {
        auto* label = alarmText(text, 12, 178, row);
        label->setObjectName(QStringLiteral("alarm-mute-text"));
        return label;
    };
    if (const std::optional<QDateTime> until = service_.mutedUntil()) {
        h->addWidget(small(QStringLiteral("Muted until ") + hhmm(toLocal(*until))));
        auto* unmute = alarmLinkButton(QStringLiteral("Unmute"), QStringLiteral("alarm-unmute"), false, row);
        connect(unmute, &QPushButton::clicked, this, [this] { service_.unmute(); });
        h->addWidget(unmute);
    } else if (!confirmingMute_) {
        auto* mute = alarmLinkButton(QStringLiteral("Mute alarms…"), QStringLiteral("alarm-mute"), false, row);
        // Drops the underline that alarmLinkButton gives, so this one reads as plain text.
        mute->setStyleSheet(mute->styleSheet().replace(QStringLiteral("underline"), QStringLiteral("none")));
        connect(mute, &QPushButton::clicked, this, [this] {
            confirmingMute_ = true;
            // Queued so that the click finishes first; refresh() discards the content that holds
            // this very button.
            QMetaObject::invokeMethod(this, &AlarmScreen::refresh, Qt::QueuedConnection);
        });
        h->addWidget(mute);
    } else {
        // The 30 minutes are fixed text here, while mute() is called without a length, so a change
        // to one does not reach the other.
        h->addWidget(small(QStringLiteral("Mute all alarms for 30 minutes? You will not hear them.")));
        auto* cancel = alarmLinkButton(QStringLiteral("Cancel"), QStringLiteral("alarm-mute-cancel"), false, row);
        connect(cancel, &QPushButton::clicked, this, [this] {
            confirmingMute_ = false;
            QMetaObject::invokeMethod(this, &AlarmScreen::refresh, Qt::QueuedConnection);
        });
        h->addWidget(cancel);
        auto* yes = alarmLinkButton(QStringLiteral("Yes, mute"), QStringLiteral("alarm-mute-yes"), true, row);
        connect(yes, &QPushButton::clicked, this, [this] {
            // Cleared before mute() is called, so a refresh during that call no longer finds the
            // question open.
            confirmingMute_ = false;
            service_.mute();
        });
        h->addWidget(yes);
    }
    h->addStretch();
    static_cast<QVBoxLayout*>(content_->layout())->addWidget(row);
}
