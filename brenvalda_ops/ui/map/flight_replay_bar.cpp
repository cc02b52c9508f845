/*
 * Shows the controls of a recorded flight's replay: play and pause, time, altitude, ground speed,
 * replay speed and a slider over the track. The bar keeps no position of its own: its controls
 * call the FlightTrackReplay, whose changed signal runs refresh(), which copies the replay's state
 * back into the widgets. A replay without a recorded track gets one line of text instead and no
 * connections.
 */
#include "ui/map/flight_replay_bar.h"
#include "ui/theme/map_look.h"

#include "ui/map/flight_track_layer.h"
#include "ui/widgets/material_icon.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A small spaced caption over a bold figure.
QWidget* replayFigure(const QString& caption, QLabel*& value, const QString& key, QWidget* parent)
{
    // The label for the figure is handed back through the reference, which lets buildFigures()
    // store it in a member for refresh() to fill. It has no text until then.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(caption, box);
    QFont small = title->font();
    small.setPixelSize(10);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(small);
    title->setStyleSheet(mapSheet(QStringLiteral("color: @caption;")));
    value = new QLabel(box);
    value->setObjectName(key);
    QFont bold = value->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    value->setFont(bold);
    value->setStyleSheet(mapSheet(QStringLiteral("color: @text;")));
    column->addWidget(title);
    column->addWidget(value);
    return box;
}

} // namespace

FlightReplayBar::FlightReplayBar(FlightTrackReplay& replay, QString label, QWidget* parent)
    : QFrame(parent), replay_(&replay), label_(std::move(label))
{
    setObjectName(QStringLiteral("replay-bar"));
    setStyleSheet(mapSheet(QStringLiteral("#replay-bar { background: @glass/f0; border: 1px solid @bright/33; border-radius: 14px; }"
                                          " QToolButton { color: @text; border: none; }")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    // Ends before any control is made, so refresh() is neither connected nor called for such a
    // bar.
    if (replay.track().empty()) {
        auto* text = new QLabel(label_ + QStringLiteral(": no track was recorded (no GPS on the device, or no permission)."), this);
        text->setObjectName(QStringLiteral("replay-no-track"));
        text->setWordWrap(true);
        text->setStyleSheet(mapSheet(QStringLiteral("color: @text;")));
        column->addWidget(text);
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(mapAlpha(MapLook::current().shadow, 110));
    setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    play_ = new QToolButton(this);
    play_->setObjectName(QStringLiteral("replay-play"));
    play_->setIconSize(QSize(30, 30));
    // The click only asks the replay to toggle. The icon is set in refresh() from the replay's
    // real state, so it also follows a stop that did not come from this button.
    connect(play_, &QToolButton::clicked, this, [this] {
        if (replay_) replay_->toggle();
    });
    row->addWidget(play_);
    row->addWidget(buildFigures(), 1);
    row->addWidget(buildSpeedButton());
    column->addLayout(row);

    // The slider counts fixes, not seconds: a track of 120 fixes gives the range 0 to 119. A
    // single fix would give 0 to 0, nothing to slide over, so the slider is left out and slider_
    // has to be tested before use.
    if (replay.track().size() > 1) {
        slider_ = new QSlider(Qt::Horizontal, this);
        slider_->setObjectName(QStringLiteral("replay-slider"));
        slider_->setRange(0, int(replay.track().size()) - 1);
        connect(slider_, &QSlider::valueChanged, this, [this](int value) {
            // Seeks only when the value differs from the replay's index, so a slider that merely
            // catches up with the replay does not send it a seek.
            if (replay_ && value != replay_->index()) replay_->seek(value);
        });
        column->addWidget(slider_);
    }
    // Connected after the widgets exist, because refresh() writes to them. The direct call then
    // fills in the first state without waiting for a change.
    connect(&replay, &FlightTrackReplay::changed, this, &FlightReplayBar::refresh);
    refresh();
}

QWidget* FlightReplayBar::buildFigures()
{
    // The figures scroll sideways when the bar is narrow.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("replay-figures"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area, its viewport and the inner widget each paint a background, so all three are
    // cleared to let the bar's own show through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* figures = new QWidget(scroll);
    auto* line = new QHBoxLayout(figures);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    line->addWidget(replayFigure(QStringLiteral("TIME"), time_, QStringLiteral("replay-time"), figures));
    line->addWidget(replayFigure(QStringLiteral("ALT"), altitude_, QStringLiteral("replay-alt"), figures));
    line->addWidget(replayFigure(QStringLiteral("GS"), groundSpeed_, QStringLiteral("replay-gs"), figures));
    auto* name = new QLabel(label_, figures);
    name->setObjectName(QStringLiteral("replay-label"));
    QFont small = name->font();
    small.setPixelSize(11);
    name->setFont(small);
    name->setStyleSheet(mapSheet(QStringLiteral("color: @caption;")));
    line->addWidget(name);
    line->addStretch(1);
    scroll->setWidget(figures);
    // Measured once the labels are in place; the fixed height keeps the scroll area from growing
    // beyond its one row.
    scroll->setFixedHeight(figures->sizeHint().height() + 4);
    return scroll;
}

QWidget* FlightReplayBar::buildSpeedButton()
{
    speed_ = new QToolButton(this);
    speed_->setObjectName(QStringLiteral("replay-speed"));
    speed_->setToolTip(QStringLiteral("Replay speed"));
    // A press opens the menu directly; the button has no action of its own.
    speed_->setPopupMode(QToolButton::InstantPopup);
    QFont bold = speed_->font();
    bold.setBold(true);
    speed_->setFont(bold);
    speedMenu_ = new QMenu(speed_);
    speedMenu_->setObjectName(QStringLiteral("replay-speed-menu"));
    for (int n : speeds) {
        QAction* item = speedMenu_->addAction(QString::number(n) + QLatin1Char('x'));
        item->setCheckable(true);
        // The number is kept beside the text, so refresh() can compare it with the replay's speed
        // without parsing a label such as "4x".
        item->setData(n);
        connect(item, &QAction::triggered, this, [this, n] {
            if (replay_) replay_->setSpeed(n);
        });
    }
    speed_->setMenu(speedMenu_);
    return speed_;
}

void FlightReplayBar::refresh()
{
    // play_ stands for the whole set of controls: the constructor makes it together with the
    // figures, the speed button and the menu, so those are used below without a test of their own.
    if (!replay_ || !play_) return;
    const bool playing = replay_->playing();
    play_->setIcon(materialIcon(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), MapLook::current().text));
    play_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // Without a current fix the figures keep their last text.
    if (const TrackPoint* fix = replay_->current()) {
        time_->setText(FlightTrackReplay::timeText(*fix));
        altitude_->setText(FlightTrackReplay::altitudeText(*fix));
        groundSpeed_->setText(FlightTrackReplay::speedText(*fix));
    }
    speed_->setText(QString::number(replay_->speed()) + QLatin1Char('x'));
    // The mark is set from the replay's speed, so it moves off the old entry although the actions
    // are in no exclusive group.
    for (QAction* item : speedMenu_->actions()) item->setChecked(item->data().toInt() == replay_->speed());
    if (slider_ && slider_->value() != replay_->index()) {
        // Moving the slider to follow the replay must not look like a move by the user, so
        // valueChanged is held back until the end of this block.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(int(replay_->index()));
    }
}

