/*
 * Lays out one uplift as a tappable row of photo, two lines of text and a chevron. The texts are
 * worked out once, in the constructor, and a tap passes the uplift's id to openFuelUplift.
 */
#include "ui/fuel/fuel_uplift_tile.h"

#include "flight/fuel_uplift_values.h"
#include "services/repo.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace FuelUpliftTexts;

FuelUpliftTile::FuelUpliftTile(Repo& repo, const FuelUplift& uplift, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-tile-") + uplift.id());
    auto* tap = new TapArea(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tap);
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(new BlobImage(repo, uplift.photoId(), {.fit = ImageFit::cover, .width = 40, .height = 52}));
    auto* column = new QVBoxLayout;
    title_ = fuelWidgetsText(registrationOf(repo, uplift) + QStringLiteral(" · ") + fuelTime(repo, uplift),
                             QStringLiteral("font-weight:600;"), QStringLiteral("fuel-tile-title"));
    subtitle_ = fuelWidgetsText(tileSubtitle(repo, uplift), QStringLiteral("font-size:12px;"), QStringLiteral("fuel-tile-subtitle"));
    subtitle_->setProperty("muted", true);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    // The stretch of 1 gives the text column the spare width, which keeps the chevron at the right
    // edge.
    row->addLayout(column, 1);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), 20));
    // The id is copied because the tap comes later, when the uplift passed by reference may be
    // gone.
    const QString id = uplift.id();
    connect(tap, &TapArea::tapped, this, [this, &repo, id] { openFuelUplift(this, repo, id); });
}
