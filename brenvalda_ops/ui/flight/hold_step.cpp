/*
 * Turns one button into a tap-or-hold stepper by running two timers off Qt's pressed, released and
 * clicked signals. A press starts the single-shot long-press timer; when that fires, the step runs
 * and the repeat timer takes over until release. Qt sends released before clicked, so held_ is
 * what tells the final click whether the hold has already stepped.
 */
#include "ui/flight/hold_step.h"

#include "ui/flight/flight_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <utility>

HoldStep::HoldStep(const QString& text, std::function<void()> onStep, int width, int height, QWidget* parent)
    : QPushButton(text, parent), onStep_(std::move(onStep))
{
    setFixedSize(width, height);
    // Without a callback the button is disabled.
    setEnabled(static_cast<bool>(onStep_));
    const DisplayTheme& theme = displayThemeOf(parent);
    setStyleSheet(QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: 12px; background: %2; color: %3; }"
                                 "QPushButton:pressed { background: %1; }")
                      .arg(cssColour(theme.scheme.outlineVariant), cssColour(theme.scheme.surfaceContainer),
                           cssColour(theme.scheme.onSurface)));
    longPress_.setSingleShot(true);
    longPress_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    repeat_.setInterval(repeatMillis);
    connect(&longPress_, &QTimer::timeout, this, &HoldStep::longPressed);
    connect(&repeat_, &QTimer::timeout, this, &HoldStep::repeated);
    connect(this, &QPushButton::pressed, this, [this] {
        // A hold that ends outside the button sends released but no clicked, so held_ can still be
        // true here.
        held_ = false;
        longPress_.start();
    });
    connect(this, &QPushButton::released, this, &HoldStep::stop);
    connect(this, &QPushButton::clicked, this, [this] {
        // A long press already stepped.
        if (!std::exchange(held_, false) && onStep_) onStep_();
    });
}

void HoldStep::longPressed()
{
    held_ = true;
    if (onStep_) onStep_();
    repeat_.start();
}

void HoldStep::repeated()
{
    if (onStep_) onStep_();
}

void HoldStep::stop()
{
    longPress_.stop();
    repeat_.stop();
}
