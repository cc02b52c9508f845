/*
 * Shows whether the location is being shared and lets the user start or stop it. The state is read
 * from the location service on every refresh and not kept here, so the icon, subtitle and switch
 * follow the service's changes. A click is turned back into that state first and then handled as a
 * request: stopping acts at once, starting waits for two confirmations.
 */
#include "ui/map/share_location_tile.h"
#include "ui/theme/map_look.h"

#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "ui/map/people_layers.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ShareLocationTile::ShareLocationTile(MyLocation& location, Repo& store, QWidget* parent) : QWidget(parent), location_(location)
{
    setObjectName(QStringLiteral("map-share-location"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    icon_ = new IconLabel(QStringLiteral("share_location"), 22, {}, this);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Share my location with the company"), this);
    title->setObjectName(QStringLiteral("map-share-location-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("map-share-location-subtitle"));
    subtitle_->setWordWrap(true);
    subtitle_->setProperty("muted", true);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    toggle_ = new ToggleSwitch(this);
    toggle_->setObjectName(QStringLiteral("map-share-location-switch"));
    toggle_->setAccessibleName(title->text());
    toggle_->setCheckable(true);
    row->addWidget(toggle_);
    // A click asks first; the switch itself only ever shows the service's state.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) {
        // By the time clicked arrives, the switch has already flipped itself. From off, a click
        // passes on = true; refresh() puts the switch back to off, and it turns on only once the
        // service reports sharing.
        refresh();
        switched(on);
    });
    connect(&location_, &MyLocation::changed, this, &ShareLocationTile::refresh);
    // The repo is only listened to, as a further reason to redraw; the tile keeps no reference to
    // it.
    connect(&store, &Repo::changed, this, &ShareLocationTile::refresh);
    refresh();
}

void ShareLocationTile::refresh()
{
    const auto until = location_.sharingUntil();
    icon_->setColour(until ? MapLook::current().green : MapLook::current().accent);
    subtitle_->setText(until ? QStringLiteral("Shared until ") + MapPeople::timeText(until) + QStringLiteral(". Switch off to stop now.")
                             : QStringLiteral("Everyone in the company sees you live, for 12 hours"));
    // setChecked() would emit toggled; blocking it keeps a mere display update from looking like a
    // switch by the user.
    const QSignalBlocker block(toggle_);
    toggle_->setChecked(until.has_value());
}

QCoro::Task<> ShareLocationTile::switched(bool on)
{
    if (!on) {
        location_.stopSharing();
        refresh();
        co_return;
    }
    // One pair of questions at a time. Switching off is handled above this check, so it works even
    // while a question is open.
    if (asking_) co_return;
    asking_ = true;
    // The tile can be destroyed while the questions are open, so no member may be touched after
    // the wait before this pointer is checked.
    QPointer<ShareLocationTile> self(this);
    const bool yes = co_await confirmShareLocation(this);
    if (!self) co_return;
    asking_ = false;
    if (yes) location_.startSharing();
    refresh();
}

// A null context gives false even when the first question is confirmed, since the guard is then
// null as well.
QCoro::Task<bool> confirmShareLocation(QWidget* context)
{
    QPointer<QWidget> guard(context);
    const bool first = co_await confirm(context, QStringLiteral("Share your location with the company?"),
                                        QStringLiteral("Everyone in the company will see where you are on the Map, live, for 12 hours."),
                                        QStringLiteral("Continue"));
    // The guard is tested before it is dereferenced. A context that was merely hidden during the
    // first question also ends the process, so the second one does not appear over a closed sheet.
    if (!first || !guard || !guard->isVisible()) co_return false;
    const bool second = co_await confirm(
        context, QStringLiteral("Are you sure?"),
        QStringLiteral("Your position is shared with the whole company until you switch it off, at most 12 hours. It stops by itself after that."),
        QStringLiteral("Share my location"));
    co_return second && guard;
}
