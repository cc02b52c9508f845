/*
 * Lays out one experience requirement as a label, an amount and a thin bar, with one colour choice
 * shared by the amount and the bar.
 */
#include "ui/ato/ato_experience_bar.h"

#include "ui/ato/ato_licence.h"
#include "ui/ato/ato_parts.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

AtoExperienceBar::AtoExperienceBar(const AtoExperienceState& state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ato-experience-") + state.requirement.id);
    // A requirement checked by hand is neutral whatever its minutes say; otherwise the colour
    // depends on whether it is met.
    const QColor c = state.requirement.byHand ? AtoColours::neutral() : state.met() ? AtoColours::present() : AtoColours::missing();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 2, 0, 2);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(state.requirement.label);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    // For 125 of 600 minutes this reads "2:05 / 10:00".
    auto* amount = new QLabel(state.requirement.byHand ? QStringLiteral("check by hand")
                                                       : atoHm(state.minutes) + QStringLiteral(" / ") + atoHm(state.requirement.minutes));
    amount->setObjectName(QStringLiteral("ato-amount"));
    amount->setStyleSheet(AtoParts::style(c) + QStringLiteral("font-weight: 700;"));
    row->addWidget(amount);
    l->addLayout(row);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("ato-bar"));
    bar->setRange(0, 1000);
    // Thousandths give a finer bar than percent: a share of 0.4567 becomes 456. The share has to
    // lie between 0 and 1, as QProgressBar ignores values outside its range.
    bar->setValue(int(state.share() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(5);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                           .arg(cssColour(ScreenColours::now().track), c.name()));
    l->addWidget(bar);
    // Keeps the colour readable from the widget, where it is otherwise buried in style sheet text.
    setProperty("barColour", c);
}
