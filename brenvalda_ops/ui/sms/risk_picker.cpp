/*
 * Lets the user choose a likelihood and a severity and shows the risk they make as a chip and a
 * sentence. The constructor builds everything from the values passed in; the combo boxes appear
 * only when editable is set. A choice is reported through its callback and is neither stored nor
 * shown in the chip or sentence here, so the owner has to build a new picker with the new values.
 */
#include "ui/sms/risk_picker.h"

#include "ui/sms/risk_chip.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_flow_grid.h"
#include "ui/theme/display_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Both parts are needed to make an index; with either missing the prompt is returned instead.
QString RiskPicker::sentence(std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity)
{
    if (!likelihood || !severity) return QStringLiteral("Set likelihood and severity");
    const RiskIndex index{*likelihood, *severity};
    return RiskLevels::label(index.tolerability()) + QStringLiteral(": ") + RiskLevels::label(*likelihood).toLower() +
           QStringLiteral(", ") + RiskLevels::label(*severity).toLower();
}

RiskPicker::RiskPicker(const QString& label, std::optional<RiskLikelihood> likelihood, std::optional<RiskSeverity> severity, bool editable,
                       LikelihoodChange onLikelihood, SeverityChange onSeverity, const QString& keyPrefix, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (editable) {
        auto* grid = new SmsFlowGrid({{0, 1}, {420, 2}}, 10, 8);
        auto* l = new QComboBox;
        l->setObjectName(keyPrefix + QStringLiteral("-likelihood-") +
                         (likelihood ? QString::number(RiskLevels::level(*likelihood)) : QStringLiteral("null")));
        // Likelihood levels run from 1 to 5, which leaves 0 free to mean not set.
        l->addItem(QStringLiteral("Not set"), 0);
        for (int level = 5; level >= 1; --level)
            l->addItem(QString::number(level) + u' ' + RiskLevels::label(static_cast<RiskLikelihood>(level)), level);
        l->setCurrentIndex(likelihood ? l->findData(RiskLevels::level(*likelihood)) : 0);
        l->setToolTip(QStringLiteral("Likelihood"));
        // activated fires on a choice by the user, not on setCurrentIndex(), so building the
        // picker does not call the callback.
        connect(l, &QComboBox::activated, this, [l, onLikelihood](int index) {
            const int level = l->itemData(index).toInt();
            onLikelihood(level == 0 ? std::nullopt : std::optional(static_cast<RiskLikelihood>(level)));
        });
        auto* s = new QComboBox;
        s->setObjectName(keyPrefix + QStringLiteral("-severity-") + (severity ? QString(RiskLevels::letter(*severity)) : QStringLiteral("null")));
        // Severity values start at 0, so the marker for not set is -1 here.
        s->addItem(QStringLiteral("Not set"), -1);
        for (int i = 0; i < 5; ++i) {
            const auto sev = static_cast<RiskSeverity>(i);
            s->addItem(QString(RiskLevels::letter(sev)) + u' ' + RiskLevels::label(sev), i);
        }
        // Values are looked up by item data because positions are shifted by the "Not set" entry:
        // severity 0 sits at index 1.
        s->setCurrentIndex(severity ? s->findData(static_cast<int>(*severity)) : 0);
        s->setToolTip(QStringLiteral("Severity"));
        connect(s, &QComboBox::activated, this, [s, onSeverity](int index) {
            const int value = s->itemData(index).toInt();
            onSeverity(value < 0 ? std::nullopt : std::optional(static_cast<RiskSeverity>(value)));
        });
        grid->addWidget(smsLabelled(QStringLiteral("Likelihood"), l));
        grid->addWidget(smsLabelled(QStringLiteral("Severity"), s));
        v->addWidget(grid);
        v->addSpacing(8);
    }
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // Stays empty until both parts are set, which gives the unfilled chip and the muted sentence.
    const std::optional<RiskIndex> index =
        likelihood && severity ? std::optional(RiskIndex{*likelihood, *severity}) : std::nullopt;
    h->addWidget(new RiskChip(index));
    auto* text = new QLabel(sentence(likelihood, severity));
    text->setObjectName(keyPrefix + QStringLiteral("-sentence"));
    text->setStyleSheet(index ? QStringLiteral("font-size: 13px;") : QStringLiteral("color: %1; font-size: 13px;").arg(legibleText(SmsColours::hint()).name()));
    h->addWidget(text, 1);
    v->addWidget(line);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(smsLabelled(label, content));
}
