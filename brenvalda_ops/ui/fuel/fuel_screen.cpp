/*
 * Shows either the whole fleet or one helicopter with the same widget class, and moves between the
 * two by pushing further screens. The content comes from a builder function given to BuiltPage,
 * which reads the repo afresh each time it runs and also sets the title and the floating button.
 * The zoom controller belongs to the screen instead of the menu, so zoom and position survive when
 * the builder creates a new menu.
 */
#include "ui/fuel/fuel_screen.h"

#include "flight/fuel_uplift_values.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/fuel/base_tanks_screen.h"
#include "ui/fuel/fuel_history_screen.h"
#include "ui/fuel/fuel_radial.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_plus_icon.h"
#include "ui/fuel/fuel_uplift_card.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/widgets/built_page.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/zoom_pan_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* fuelScreenHeading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;"));
    return l;
}

} // namespace

FuelScreen::FuelScreen(Repo& repo, const std::optional<QString>& helicopterId, QWidget* parent)
    : QWidget(parent), zoom_(new ZoomPanController(this))
{
    setObjectName(QStringLiteral("fuel-screen"));
    const auto heliAtStart = Lookups::helicopter(repo, helicopterId);
    // Decided once for the life of the screen: a screen that starts at the top level stays there
    // even if the record turns up later.
    const bool top = !heliAtStart;
    // The builder works through self because page_ is not assigned until the BuiltPage constructor
    // returns. It keeps the id and looks the helicopter up again on each run, so a changed or
    // vanished record is noticed. The repo is held by reference and must outlive the page.
    page_ = new BuiltPage(repo, QStringLiteral("Fuel"), [this, &repo, helicopterId, top](BuiltPage* self) -> QWidget* {
        const bool mayRecord = FuelUpliftRecord::mayRecord(repo.signedInPerson());
        const auto heli = top ? std::nullopt : Lookups::helicopter(repo, helicopterId);
        if (mayRecord) {
            FuelPlusIcon icon;
            // On the fleet level no helicopter is passed on to the new uplift.
            const std::optional<QString> target = heli ? std::optional(heli->id()) : std::nullopt;
            self->setFab(&icon, QStringLiteral("Fuel uplift"), QStringLiteral("fuel-add"), [self, &repo, target] {
                addFuelUplift(self, repo, target);
            });
        } else {
            // The right to record is checked on each build, so a button set by an earlier build is
            // replaced here once the right is gone.
            self->setFab(QString(), QString(), QString(), {});
        }
        if (!heli) {
            // Set again here because a helicopter's page also lands in this branch when its record
            // has vanished.
            self->scaffold()->setTitle(QStringLiteral("Fuel"));
            const QList<Helicopter> helis = Lookups::helicopters(repo);
            if (helis.isEmpty()) return new EmptyHint(kFuelPumpIcon, QStringLiteral("No helicopters yet"));
            return new FuelRadialMenu(repo, helis,
                                      {.openHelicopter = [self, &repo](const QString& id) { pushPage(self, new FuelScreen(repo, id)); },
                                       .openHistory = [self, &repo] { pushPage(self, new FuelHistoryScreen(repo)); },
                                       .openTanks = [self, &repo] { pushPage(self, new BaseTanksScreen(repo)); }},
                                      zoom_);
        }
        self->scaffold()->setTitle(QStringLiteral("Fuel ") + heli->registration());
        const QList<FuelUplift> uplifts = Lookups::fuelUplifts(repo, {.helicopterId = heli->id()});
        if (uplifts.isEmpty())
            return new EmptyHint(kFuelPumpIcon, mayRecord ? QStringLiteral("No fuel uplift yet.\nAdd one with \"Fuel uplift\"; the photo of "
                                                                           "the fuel loading report can be added inside.")
                                                          : QStringLiteral("No fuel uplift recorded yet.\nTechnicians add them with a "
                                                                           "photo of the fuel loading report."));
        auto* body = new PageBody(900);
        body->addWidget(fuelScreenHeading(QStringLiteral("Last uplift")));
        // The first entry is shown as the last uplift, so this relies on the lookup listing the
        // newest first. The list is not empty here, and the same uplift appears again in the
        // history below.
        body->addWidget(new FuelUpliftCard(repo, uplifts.first(), true));
        body->addWidget(fuelScreenHeading(QStringLiteral("History")));
        body->addWidget(fuelScreenList(repo, uplifts));
        body->columnLayout()->addSpacing(80);
        body->columnLayout()->addStretch();
        return body;
    });
    if (top) {
        auto* tanks = new QPushButton(materialIcon(QStringLiteral("propane_tank")), QStringLiteral("Base tanks"));
        tanks->setObjectName(QStringLiteral("base-tanks"));
        tanks->setFlat(true);
        connect(tanks, &QPushButton::clicked, this, [this, &repo] { pushPage(this, new BaseTanksScreen(repo)); });
        page_->scaffold()->addAction(tanks);
        page_->scaffold()->addAction(new NarrowSyncBadge(this));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
