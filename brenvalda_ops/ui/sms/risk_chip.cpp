/*
 * Styles a label that shows a risk code on a tinted background, or "Not assessed" on a transparent
 * one when no risk is given.
 */
#include "ui/sms/risk_chip.h"

#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

RiskChip::RiskChip(const std::optional<RiskIndex>& risk, QWidget* parent)
    : QLabel(risk ? risk->code() : QStringLiteral("Not assessed"), parent), colour_(SmsColours::of(risk)), filled_(risk.has_value())
{
    setObjectName(QStringLiteral("sms-risk-chip"));
    QColor fill = colour_;
    fill.setAlphaF(0.18);
    QColor border = colour_;
    border.setAlphaF(0.7);
    // The translucent border and fill go through cssColour(), since QColor::name() by default
    // gives #RRGGBB and would drop their alpha.
    setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 800; border-radius: 4px;"
                                 " padding: 2px 6px; border: 1px solid %2; background: %3;")
                      .arg(legibleText(colour_).name(), cssColour(border), filled_ ? cssColour(fill) : QStringLiteral("transparent")));
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(f);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}
