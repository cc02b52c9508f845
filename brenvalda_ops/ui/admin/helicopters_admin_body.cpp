/*
 * Fills the whole widget with the fleet view, set inside a named slot widget that fleetSlot()
 * hands out; both layouts have no margins, so the view reaches the edges.
 */
#include "ui/admin/helicopters_admin_body.h"

#include "ui/admin/fleet_view.h"

#include <QVBoxLayout>

HelicoptersAdminBody::HelicoptersAdminBody(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("helicopters-admin-body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    slot_ = new QWidget;
    slot_->setObjectName(QStringLiteral("admin-fleet-slot"));
    auto* slotLayout = new QVBoxLayout(slot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(new FleetView(repo));
    layout->addWidget(slot_, 1);
}
