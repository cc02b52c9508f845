#include "ui/booking/line_pricing_card.h"

#include "line/booking.h"
#include "line/line_prices.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/line_pricing_editor.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LinePricingCard::LinePricingCard(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("pricing-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget;
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);
    refresh();
}

void LinePricingCard::refresh()
{
    BookingFormat::dropAll(body_);
    const LinePrices prices = LinePriceLookups::linePrices(repo_);
    const DisplayTheme& theme = displayThemeOf(this);
    auto* count = new QLabel(prices.isEmpty() ? QStringLiteral("DEFAULT FARES") : QStringLiteral("%1 SPECIAL").arg(prices.rules.size()));
    count->setObjectName(QStringLiteral("pricing-count"));
    count->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 11px;")
                             .arg((prices.isEmpty() ? theme.scheme.onSurfaceVariant : theme.scheme.tertiary).name()));
    auto* panel = new BookingPanel(QStringLiteral("ADVANCED PRICING"), count);
    body_->addWidget(panel);
    const QString example = LineStops::name(LineStops::rows().front().id) + QStringLiteral(" → ") + LineStops::name(LineStops::rows().back().id);
    auto* note = new QLabel(QStringLiteral("A special price for a segment (e.g. ") + example
                            + QStringLiteral(") on a day or a run of days. It replaces the default fare of the flight."));
    note->setWordWrap(true);
    panel->addRow(note);
    auto* edit = new QPushButton(materialIcon(QStringLiteral("euro")), QStringLiteral("Edit prices"));
    edit->setObjectName(QStringLiteral("pricing-edit"));
    connect(edit, &QPushButton::clicked, this, [this] { pushPage(this, new LinePricingEditor(repo_)); });
    panel->addRow(edit);
}
