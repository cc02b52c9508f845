/*
 * Lays out one tank as a row: gauge, name and fuel type, level line, time line and, for those who
 * may record, two buttons. Everything shown comes from the TankLevel passed in, read once in the
 * constructor. Taps and buttons hand the tank's id to showTankLog and addTankLog.
 */
#include "ui/fuel/tank_row.h"

#include "flight/tank_texts.h"
#include "services/repo.h"
#include "ui/fuel/base_tanks.h"
#include "ui/fuel/tank_gauge.h"
#include "ui/maintenance/mx_common.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

TankRow::TankRow(Repo& repo, const TankLevel& level, bool mayRecord, QWidget* parent) : QWidget(parent)
{
    const FuelTank& tank = level.tank;
    setObjectName(QStringLiteral("tank-") + tank.id());
    auto* tap = new TapArea(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tap);
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new TankGauge(level));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(tank.name());
    name->setObjectName(QStringLiteral("tank-name"));
    name->setToolTip(tank.name());
    // With the Ignored policy a long name does not widen the row; it is cut to the space left
    // beside the chip, and the tooltip holds it in full.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(name, 1);
    auto* chip = new QLabel(tank.fuelType());
    chip->setObjectName(QStringLiteral("tank-fuel-type"));
    chip->setStyleSheet(QStringLiteral("font-size:11px;border:1px solid palette(mid);border-radius:8px;padding:0 6px;"));
    head->addWidget(chip);
    if (level.low()) {
        auto* warn = new IconLabel(QStringLiteral("warning"), 18, ScreenColours::now().red);
        warn->setObjectName(QStringLiteral("tank-low"));
        warn->setToolTip(TankTexts::lowHint(tank));
        // warns() tests this pointer, so it is set just for a low tank.
        warning_ = warn;
        head->addWidget(warn);
    }
    column->addLayout(head);
    level_ = new QLabel(TankTexts::levelLine(level));
    level_->setObjectName(QStringLiteral("tank-level"));
    // The red goes through legibleText because it colours writing here, while the icon above uses
    // it as it is.
    level_->setStyleSheet(QStringLiteral("font-weight:600;") + (level.low() ? QStringLiteral("color:%1;").arg(legibleText(ScreenColours::now().red).name()) : QString()));
    column->addWidget(level_);
    // A level without a time gets no time line, and timeLabel() then returns null, which callers
    // must allow for.
    if (level.at) {
        const QDateTime now = MxRepo::now(repo);
        auto* line = new QWidget;
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        // Icon and wording both follow estimated(), so a calculated level is not mistaken for a
        // gauge reading.
        l->addWidget(new IconLabel(level.estimated() ? QStringLiteral("calculate") : QStringLiteral("speed"), 14));
        time_ = new QLabel((level.estimated() ? QStringLiteral("Estimated ") : QStringLiteral("Reading ")) + TankTexts::when(*level.at, now));
        time_->setObjectName(QStringLiteral("tank-time"));
        time_->setStyleSheet(QStringLiteral("font-size:11px;"));
        l->addWidget(time_);
        l->addStretch();
        if (level.estimated()) {
            line->setToolTip(TankTexts::estimateHint(level, now));
            // The tooltip is set on the label as well as the line, so both carry the same
            // explanation of the estimate.
            time_->setToolTip(line->toolTip());
        }
        column->addWidget(line);
    }
    row->addLayout(column, 1);
    // Copied for the handlers below, which run after the level passed by reference may be gone.
    const QString id = tank.id();
    if (mayRecord) {
        // Each tuple holds icon, tooltip, object name and log kind; a further button needs one
        // more tuple and no other change.
        for (const auto& [icon, tip, name2, kind] : {std::tuple{"speed", "Record a reading", "tank-reading", TankLogKind::reading},
                                                     std::tuple{"local_shipping", "Record a delivery", "tank-delivery", TankLogKind::delivery}}) {
            auto* b = new QToolButton;
            b->setObjectName(QString::fromLatin1(name2));
            b->setIcon(materialIcon(QString::fromLatin1(icon)));
            b->setToolTip(QString::fromLatin1(tip));
            const TankLogKind k = kind;
            connect(b, &QToolButton::clicked, this, [this, &repo, id, k] { addTankLog(this, repo, id, k); });
            row->addWidget(b);
        }
    }
    connect(tap, &TapArea::tapped, this, [this, &repo, id] { showTankLog(this, repo, id); });
}
