/*
 * Builds the loadsheet's strip that proposes a fuel value and fills the form with the one picked.
 * The constructor asks FuelSuggestionText::of for the uplift, text and taken state, which decide
 * the photo, tint and button label. A click starts fuelWidgetsChoose, which waits for the pick
 * sheet and then writes the chosen kilograms and uplift id into the form's fields.
 */
#include "ui/fuel/fuel_uplift_suggestion.h"

#include "flight/fuel_uplift_values.h"
#include "forms/form_context.h"
#include "forms/loadsheet_form.h"
#include "services/repo.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/maintenance/mx_common.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Takes the strip as a QPointer because the sheet stays open across the await and the strip may be
// destroyed meanwhile; a dismissed sheet also ends here with nothing written.
QCoro::Task<> fuelWidgetsChoose(QPointer<QWidget> strip, Repo& repo, std::shared_ptr<FormContext> context, std::optional<QString> heli)
{
    const auto choice = co_await pickFuelValue(strip, repo, heli);
    if (!choice || !strip) co_return;
    writeFields(repo, *context, FuelSuggestionText::choiceFields(choice->kg, choice->upliftId));
}

} // namespace

FuelUpliftSuggestion::FuelUpliftSuggestion(Repo& repo, const FormContext& context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-suggestion"));
    const auto heli = context.helicopter();
    const auto taken = LoadsheetForm::fobSource(context);
    const FuelSuggestion s = FuelSuggestionText::of(repo, heli ? std::optional(heli->id()) : std::nullopt, taken,
                                                    context.text(QStringLiteral("fob")), MxRepo::now(repo));
    taken_ = s.taken;
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("fuel-suggestion-strip"));
    // Green marks a value already taken, the brand colour one merely offered; the HexArgb name
    // below carries the 7% alpha into the style sheet, which a plain name() would drop.
    QColor tint = s.taken ? ScreenColours::now().green : ScreenColours::now().brand;
    tint.setAlphaF(0.07);
    strip->setStyleSheet(QStringLiteral("QFrame#fuel-suggestion-strip{background:%1;border-radius:8px;}").arg(tint.name(QColor::HexArgb)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(strip);
    auto* row = new QHBoxLayout(strip);
    if (s.shown) row->addWidget(new BlobImage(repo, s.shown->photoId(), {.fit = ImageFit::cover, .width = 40, .height = 52}));
    text_ = fuelWidgetsText(s.text, {}, QStringLiteral("fuel-suggestion-text"));
    row->addWidget(text_, 1);
    // Without an uplift to show, the strip is text alone, with neither photo nor button.
    if (s.shown) {
        auto* button = new QPushButton(materialIcon(kFuelPumpIcon), s.taken ? QStringLiteral("Change") : QStringLiteral("Take value"));
        button->setObjectName(QStringLiteral("fuel-take-value"));
        button->setFlat(true);
        // The click comes after the constructor has returned, so the handler owns a copy of the
        // context instead of keeping the caller's reference.
        auto shared = std::make_shared<FormContext>(context);
        const auto heliId = heli ? std::optional(heli->id()) : std::nullopt;
        connect(button, &QPushButton::clicked, this, [this, &repo, shared, heliId] { fuelWidgetsChoose(this, repo, shared, heliId); });
        row->addWidget(button);
    }
}

QString FuelUpliftSuggestion::text() const { return text_->text(); }
