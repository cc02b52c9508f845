/*
 * Builds a card with one row per type key found in the fleet, each with a take-off chip, a landing
 * chip and an eye button. The constructor does all the work once, so the rows reflect the fleet as
 * it was then. The chips are handed the site as read at that moment, while the eye button reads it
 * again on a click and passes the landing choice to the preview callback.
 */
#include "ui/shared/fleet/cat_a_site_card.h"

#include "flight/flight_log.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/shared/fleet/cat_a_choice_chip.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

CatASiteCard::CatASiteCard(Repo& repo, const QString& siteId, Preview preview, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const std::optional<LandingSite> site = LandingSiteLookups::landingSite(repo, siteId);
    // The set keeps one entry per key in sorted order: three helicopters whose models share a key
    // give a single row. A helicopter whose registration is missing or blank adds no key.
    std::set<QString> keys;
    if (site)
        for (const Helicopter& h : Lookups::helicopters(repo))
            if (!h.record().str("registration").value_or(QString()).trimmed().isEmpty() && CatACatalog::hasManual(h.model()))
                keys.insert(CatACatalog::key(h.model()));
    // With an unknown site or no key the widget stays as an empty, hidden shell, so the page can
    // add it without checking first.
    if (!site || keys.empty()) {
        hide();
        return;
    }
    auto* card = new SectionCard(QStringLiteral("Takeoff and landing procedure by helicopter type"),
                                 {.subtitle = QStringLiteral("From the flight manual, for every helicopter of the type. Shown on the map for the "
                                                             "type of the helicopter on duty."),
                                  .icon = QStringLiteral("flight_takeoff")});
    card->setObjectName(QStringLiteral("cat-a-site-card"));
    outer->addWidget(card);
    for (const QString& key : keys) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("cat-a-type-") + key);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(key);
        // The fixed width lines up the chips of all rows in columns.
        name->setFixedWidth(92);
        h->addWidget(name);
        h->addWidget(new CatAChoiceChip(repo, *site, key, CatAPhase::takeoff), 1);
        h->addWidget(new CatAChoiceChip(repo, *site, key, CatAPhase::landing), 1);
        auto* eye = new QToolButton;
        eye->setObjectName(QStringLiteral("cata-preview-") + key);
        eye->setIcon(materialIcon(QStringLiteral("visibility")));
        eye->setToolTip(QStringLiteral("Draw the landing"));
        // A click can come long after construction, so the lambda holds a guarded pointer instead
        // of the reference.
        QPointer<Repo> store(&repo);
        connect(eye, &QToolButton::clicked, this, [store, siteId, key, preview] {
            // An empty preview function would throw when called, so it is tested along with the
            // store.
            if (!store || !preview) return;
            if (const auto now = LandingSiteLookups::landingSite(*store, siteId)) preview(key, LandingSiteCatA::catA(*now, key, CatAPhase::landing));
        });
        h->addWidget(eye);
        card->addWidget(row);
    }
}
