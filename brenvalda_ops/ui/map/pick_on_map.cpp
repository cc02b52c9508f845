/*
 * Puts a question for one place to the user and hands back the answer, through a hosting map or
 * the picker page. With a host, place() stores a request, emits changed() and sleeps until
 * finish() completes the answer. At most one request is pending per store. The button wraps this
 * for forms.
 */
#include "ui/map/pick_on_map.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/map/location_picker.h"
#include "ui/widgets/material_icon.h"

#include <QPointer>
#include <QPushButton>

MapPick& MapPick::of(const Repo& store) { return StoreState::of<MapPick>(store); }

QCoro::Task<std::optional<PickedPlace>> MapPick::place(QWidget* context, Repo& store, QString title, std::optional<GeoPoint> start)
{
    MapPick& self = of(store);
    if (!self.hosted()) co_return co_await LocationPickerPage::open(context, store, start, std::move(title));
    // The asker of a question still pending gets "nothing"; listeners hear of the new one once.
    if (const std::shared_ptr<MapPickRequest> before = std::exchange(self.request_, nullptr)) before->answer.complete(std::nullopt);
    auto request = std::make_shared<MapPickRequest>(MapPickRequest{.title = std::move(title), .start = start, .answer = {}});
    // Shared with the waiting coroutine, so the request outlives its removal from here.
    self.request_ = request;
    Q_EMIT self.changed();
    // The wait is on a copy while finish() completes the one in the request, so copies of a
    // ModalResult must share one result.
    const ModalResult<PickedPlace> answer = request->answer;
    co_return co_await answer;
}

QCoro::Task<std::optional<GeoPoint>> MapPick::point(QWidget* context, Repo& store, QString title, std::optional<GeoPoint> start)
{
    const std::optional<PickedPlace> picked = co_await place(context, store, std::move(title), start);
    if (!picked) co_return std::nullopt;
    co_return picked->point;
}

void MapPick::finish(std::optional<PickedPlace> place)
{
    if (!request_) return;
    // Taken out before it is answered, so an asker that resumes at once and puts a new question
    // doesn't have that one wiped.
    const std::shared_ptr<MapPickRequest> request = std::exchange(request_, nullptr);
    request->answer.complete(std::move(place));
    Q_EMIT changed();
}

namespace {
// Arguments are taken by value because the coroutine outlasts the click that started it. The store
// is a plain pointer and must outlive the wait.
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
        // Either function may be unset, which gives an empty title or no start.
        pickOnMapRun(button, &store, title ? title() : QString(), start ? start() : std::nullopt, picked);
    });
    return button;
}
