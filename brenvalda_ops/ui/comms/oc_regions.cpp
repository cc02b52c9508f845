/*
 * Builds the card once, in the constructor: the regions from CommsLookups are split into the
 * centre's own and the rest, the own ones are listed with their bases, and the rest go into a box
 * behind a toggle. chips() turns one region's base ids into a row of labels. Both append to texts_
 * while they add widgets, so the order of these steps is the order texts() reports. Nothing here
 * listens to the store, so changed regions need a new panel.
 */
#include "ui/comms/oc_regions.h"

#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

#include "comms/coc_person.h"
#include "comms/comms_rules.h"
#include "model/base.h"
#include "model/lookups.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OcRegionsPanel::OcRegionsPanel(Repo& repo, const Person& person, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("oc-regions"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    // For anyone who is not an operation centre the card stays hidden, and texts() stays empty.
    if (!CocPerson::isCoc(person)) {
        hide();
        return;
    }
    const QString mine = CocPerson::cocRegionId(person);
    QList<CocRegion> own, other;
    for (const CocRegion& region : CommsLookups::cocRegions(repo_)) {
        // The id "all" makes every region the centre's own, so other stays empty and no toggle is
        // built. With regions r1 and r2 and a person of r2, own holds r2 and other holds r1.
        if (mine == QLatin1String("all") || region.id() == mine) own << region;
        else other << region;
    }
    const ColorScheme& s = displayThemeOf(this).scheme;
    for (const CocRegion& region : own) {
        auto* name = new QLabel(region.displayName() + QStringLiteral(" · my bases"), this);
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        texts_ << name->text();
        v->addWidget(name);
        v->addWidget(chips(region.baseIds(), this));
    }
    // Reached when the person's region id matches no region, or when there are no regions at all.
    if (own.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("This centre has no region yet."), this);
        none->setObjectName(QStringLiteral("oc-regions-none"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(s.error.name()));
        texts_ << none->text();
        v->addWidget(none);
    }
    if (!other.isEmpty()) {
        auto* toggle = new QPushButton(QStringLiteral("Other regions (%1)").arg(other.size()), this);
        toggle->setObjectName(QStringLiteral("oc-other-regions"));
        toggle->setFlat(true);
        toggle->setCheckable(true);
        toggle->setIcon(materialIcon(QStringLiteral("expand_more")));
        texts_ << toggle->text();
        v->addWidget(toggle);
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("oc-other-regions-list"));
        auto* bv = new QVBoxLayout(box);
        bv->setContentsMargins(0, 0, 0, 0);
        for (const CocRegion& region : other) {
            auto* name = new QLabel(region.displayName(), box);
            QFont f = name->font();
            f.setBold(true);
            f.setPixelSize(12);
            name->setFont(f);
            // Folded regions enter texts_ too, so texts() does not depend on the state of the
            // toggle.
            texts_ << name->text();
            bv->addWidget(name);
            bv->addWidget(chips(region.baseIds(), box));
        }
        // Hidden at first to match the unchecked toggle; toggled then hands its checked state
        // straight to setVisible.
        box->hide();
        connect(toggle, &QPushButton::toggled, box, &QWidget::setVisible);
        v->addWidget(box);
    }
}

QWidget* OcRegionsPanel::chips(const QStringList& baseIds, QWidget* parent)
{
    auto* row = new QWidget(parent);
    if (baseIds.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No bases yet"), row);
        QFont f = none->font();
        f.setPixelSize(11);
        none->setFont(f);
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(none);
        texts_ << none->text();
        return row;
    }
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* flow = new FlowLayout(row, 6, 6);
    for (const QString& id : baseIds) {
        // An id without a base record is shown as the bare id, so no entry of the region drops out
        // of the row.
        const std::optional<Base> base = Lookups::base(repo_, id);
        const QString name = base ? base->name() : id;
        auto* chip = new QLabel(name, row);
        chip->setObjectName(QStringLiteral("oc-base-chip"));
        chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                                .arg(s.secondaryContainer.name(), s.onSecondaryContainer.name()));
        flow->addWidget(chip);
        texts_ << QStringLiteral("[") + name + QStringLiteral("]");
    }
    return row;
}
