#include "ui/map/pick_on_map.h"

#include "ui/map/location_picker.h"
#include "ui/widgets/material_icon.h"

#include <QPointer>
#include <QPushButton>

QCoro::Task<std::optional<PickedPlace>> MapPick::place(QWidget* context, Repo& store, QString title, std::optional<GeoPoint> start)
{
    co_return co_await LocationPickerPage::open(context, store, start, std::move(title));
}

namespace {
QCoro::Task<> pickOnMapRun(QPointer<QPushButton> button, Repo* store, QString title, std::optional<GeoPoint> start,
                           std::function<void(const PickedPlace&)> picked)
{
    const std::optional<PickedPlace> place = co_await MapPick::place(button, *store, std::move(title), start);
    if (button && place && picked) picked(*place);
}
} // namespace

QPushButton* pickOnMapButton(Repo& store, std::function<QString()> title, std::function<std::optional<GeoPoint>()> start,
                             std::function<void(const PickedPlace&)> picked, QWidget* parent)
{
    auto* button = new QPushButton(materialIcon(QStringLiteral("place")), QStringLiteral("Pick on the map"), parent);
    button->setFlat(true);
    QObject::connect(button, &QPushButton::clicked, button, [button, &store, title = std::move(title), start = std::move(start),
                                                             picked = std::move(picked)] {
        pickOnMapRun(button, &store, title ? title() : QString(), start ? start() : std::nullopt, picked);
    });
    return button;
}
