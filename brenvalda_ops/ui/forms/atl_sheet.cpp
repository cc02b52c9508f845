/*
 * Draws the duty's flights as a read-only sheet. The constructor asks AtlLegRow for the legs and
 * their totals, puts up a line of summary chips, and then adds either a note that nothing is
 * recorded or one card per leg. Colours are read from ScreenColours::now() while building and
 * baked into style strings, so a later change of colours needs a new sheet. Nothing is written
 * back.
 */
#include "ui/forms/atl_sheet.h"

#include "forms/defs/atl_rows.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

QWidget* atlChip(const QString& icon, const QString& text, const QString& colour, const QString& name, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(name);
    QColor tint(colour);
    tint.setAlphaF(0.12);
    // The id in the selector keeps the tint off the text label, which is a QFrame by inheritance.
    // HexArgb keeps the alpha; the default #RRGGBB form would drop the 0.12 and give the full
    // colour.
    chip->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;}").arg(name, tint.name(QColor::HexArgb)));
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(8, 3, 10, 3);
    l->setSpacing(4);
    l->addWidget(new IconLabel(icon, 15, QColor(colour), chip));
    auto* t = new QLabel(text, chip);
    t->setObjectName(name + QStringLiteral("/text"));
    t->setStyleSheet(QStringLiteral("font-size:12.5pt;font-weight:700;color:%1;").arg(colour));
    l->addWidget(t);
    return chip;
}

QWidget* atlRow(const AtlLegRow& row, int index, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("atl-row-") + QString::number(index));
    card->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(card);
    // An unknown place reads ?, so a leg with a destination B but no origin shows ?  →  B.
    const QString places = (row.from.isEmpty() ? QStringLiteral("?") : row.from) + QStringLiteral("  →  ") + (row.to.isEmpty() ? QStringLiteral("?") : row.to);
    auto* head = new QHBoxLayout;
    auto* lid = new QLabel(QStringLiteral("LID ") + (row.lid.isEmpty() ? QStringLiteral("-") : row.lid), card);
    lid->setObjectName(QStringLiteral("atl-row-lid"));
    lid->setStyleSheet(QStringLiteral("font-weight:700;"));
    head->addWidget(lid);
    auto* route = new QLabel(places, card);
    route->setObjectName(QStringLiteral("atl-row-route"));
    head->addWidget(route, 1);
    l->addLayout(head);
    auto* cells = new QWidget(card);
    auto* flow = new FlowLayout(cells, 14, 6);
    // An empty value becomes a dash and an empty colour leaves the inherited one, so the calls
    // below can pass absent times as empty strings.
    const auto cell = [&](const QString& caption, const QString& value, const QString& colour) {
        auto* c = new QWidget(cells);
        c->setObjectName(QStringLiteral("atl-cell/") + caption);
        auto* cl = new QVBoxLayout(c);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(0);
        auto* cap = new QLabel(caption, c);
        cap->setStyleSheet(QStringLiteral("font-size:10px;color:%1;").arg(cssColour(ScreenColours::now().neutral)));
        cl->addWidget(cap);
        auto* v = new QLabel(value.isEmpty() ? QStringLiteral("-") : value, c);
        v->setObjectName(QStringLiteral("atl-value"));
        if (!colour.isEmpty()) v->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
        cl->addWidget(v);
        flow->addWidget(c);
    };
    cell(QStringLiteral("BLOCK OFF"), row.blockOff.value_or(QString()), {});
    cell(QStringLiteral("TAKE-OFF"), row.takeoff.value_or(QString()), {});
    cell(QStringLiteral("LANDING"), row.landing.value_or(QString()), {});
    cell(QStringLiteral("BLOCK ON"), row.blockOn.value_or(QString()), {});
    cell(QStringLiteral("STICK"), AtlLegRow::duration(row.flightMinutes), cssColour(ScreenColours::now().atlGreen));
    cell(QStringLiteral("BLOCK"), AtlLegRow::duration(row.blockMinutes), cssColour(ScreenColours::now().atlGreen));
    // Zero passengers or landings show as 0, never as a dash, because QString::number gives no
    // empty string.
    cell(QStringLiteral("PAX"), QString::number(row.pax), {});
    cell(QStringLiteral("LDGS"), QString::number(row.landings), {});
    cell(QStringLiteral("FUEL kg"), row.fob ? QString::number(std::llround(*row.fob)) : QString(), cssColour(ScreenColours::now().atlAmber));
    l->addWidget(cells);
    return card;
}

} // namespace

AtlSheet::AtlSheet(Repo& /*repo*/, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("atl-sheet"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Without a duty there is no id to look legs up by, so the list is empty and the sheet says
    // that no flights are recorded.
    const QList<AtlLegRow> rows = ctx.duty() ? AtlLegRow::ofDuty(ctx.lookup(), ctx.duty()->id()) : QList<AtlLegRow>{};
    // The pair is flight time, then block time; the chip prints them the other way round, so the
    // order of the names matters.
    const auto [flight, block] = AtlLegRow::totals(rows);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    const auto daily = DailyCheckFields::line(ctx);
    // Both outcomes carry the same object name, so the chip can be found either way; only icon,
    // text and colour differ.
    flow->addWidget(daily ? atlChip(QStringLiteral("verified"), *daily, cssColour(ScreenColours::now().atlGreen), QStringLiteral("atl-daily"), chips)
                          : atlChip(QStringLiteral("pending_actions"), QStringLiteral("Daily check not confirmed"), cssColour(ScreenColours::now().atlAmber), QStringLiteral("atl-daily"), chips));
    flow->addWidget(atlChip(QStringLiteral("flight"), counted(rows.size(), QStringLiteral("flight")),
                            cssColour(ScreenColours::now().atlBlue), QStringLiteral("atl-flights"), chips));
    // The flight count appears even at zero, the times only when there are legs to add up.
    if (!rows.isEmpty())
        flow->addWidget(atlChip(QStringLiteral("timer"), QStringLiteral("Block ") + formatDuration(block) + QStringLiteral("  ·  Stick ") + formatDuration(flight),
                                cssColour(ScreenColours::now().atlBlue), QStringLiteral("atl-times"), chips));
    l->addWidget(chips);
    if (rows.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No flights recorded yet. They appear here from the Flight tab."), this);
        none->setObjectName(QStringLiteral("atl-no-flights"));
        none->setStyleSheet(QStringLiteral("color:%1;").arg(cssColour(ScreenColours::now().neutral)));
        l->addWidget(none);
    }
    // The list position names the card: the first leg is atl-row-0.
    for (int i = 0; i < rows.size(); ++i) l->addWidget(atlRow(rows[i], i, this));
}
