/*
 * Lays out one uplift as a photo beside a column of text lines, where the amount, reminder and
 * notes lines appear only when they apply. A single tap area carries everything and opens the
 * uplift. The text labels share one object name, which is how lines() collects them again.
 */
#include "ui/fuel/fuel_uplift_card.h"

#include "flight/fuel_uplift_values.h"
#include "services/repo.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace FuelUpliftTexts;

FuelUpliftCard::FuelUpliftCard(Repo& repo, const FuelUplift& uplift, bool highlight, QWidget* extra, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-card-") + uplift.id());
    auto* frame = new TapArea(this);
    frame->setObjectName(QStringLiteral("fuel-card-surface"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new BlobImage(repo, uplift.photoId(), {.fit = ImageFit::cover, .width = 84, .height = 112}), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    // Every text goes through this helper so that it gets the name lines() searches for. It
    // returns the label for further settings.
    const auto line = [&](const QString& text, const QString& style) {
        QLabel* l = fuelWidgetsText(text, style, QStringLiteral("fuel-card-line"));
        column->addWidget(l);
        return l;
    };
    line(registrationOf(repo, uplift) + QStringLiteral("  ·  ") + fuelTime(repo, uplift), QStringLiteral("font-weight:600;"));
    if (const auto after = uplift.fobAfter())
        line(wholeKg(*after) + QStringLiteral(" kg on board after refuelling"),
             QStringLiteral("font-size:16px;font-weight:700;") +
                 (highlight ? QStringLiteral("color:%1;").arg(ScreenColours::now().brand.name()) : QString()));
    // With 400 kg, 500 litres and a density of 0.8 the line reads "Uplift 400 kg (500 L × 0.8)";
    // without litres the bracket is left out.
    if (const auto kg = uplift.kg()) {
        QString text = QStringLiteral("Uplift ") + wholeKg(*kg) + QStringLiteral(" kg");
        if (const auto l = uplift.liters())
            text += QStringLiteral(" (") + plainNumber(*l) + QStringLiteral(" L × ") + plainNumber(uplift.density()) + u')';
        line(text, {});
    }
    const QString orange = QStringLiteral("color:%1;").arg(ScreenColours::now().orange.name());
    // The two reminders are independent, so a card can show both. The text points to the photo
    // only when there is one.
    if (!uplift.hasValues())
        line(uplift.photoId() ? QStringLiteral("Values not entered yet - see the photo") : QStringLiteral("Values not entered yet"), orange);
    if (!uplift.photoId()) line(QStringLiteral("Photo not added yet"), orange);
    if (!uplift.notes().isEmpty()) {
        QLabel* notes = line(uplift.notes(), QStringLiteral("font-size:12px;"));
        notes->setToolTip(uplift.notes());
        // Long notes are cut at about two lines; the tooltip holds the full text.
        notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 2 + 2);
    }
    line(QStringLiteral("Recorded by ") + fuelWidgetsRecorder(repo, uplift), QStringLiteral("font-size:12px;"));
    if (extra) column->addWidget(extra);
    row->addLayout(column, 1);
    // The selector names the surface, so the border does not spread to the labels and the photo
    // inside it.
    frame->setStyleSheet(QStringLiteral("QWidget#fuel-card-surface{border:1px solid palette(mid);border-radius:10px;}"));
    // The uplift is only a reference and may be gone by the time of the tap, so the handler keeps
    // a copy of the id.
    const QString id = uplift.id();
    connect(frame, &TapArea::tapped, this, [this, &repo, id] { openFuelUplift(this, repo, id); });
}

QStringList FuelUpliftCard::lines() const
{
    QStringList out;
    // Labels come back in child order, which is the order in which they were added to the column.
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("fuel-card-line"))) out << l->text();
    return out;
}
