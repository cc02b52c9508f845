/*
 * Offers the mission kinds as a row of segments and as a drop-down, both filled from kinds(), and
 * shows the one that suits the width. Either reports a press through the same callback, with an
 * empty kind for the base flight. The caller passes in the selected kind; the widget keeps no
 * record of it beyond the state of its controls.
 */
#include "ui/today/mission_kinds.h"

#include "ui/today/roster_tick.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace {

QString missionKindsIcon(GenericMission kind)
{
    switch (kind) {
    case GenericMission::freeFlight: return QStringLiteral("flight_takeoff");
    case GenericMission::training: return QStringLiteral("school");
    case GenericMission::ferryFlight: return QStringLiteral("connecting_airports");
    case GenericMission::maintenanceFlight: return QStringLiteral("build_circle");
    }
    return QStringLiteral("flight");
}

} // namespace

QList<MissionKinds::Kind> MissionKinds::kinds()
{
    // The constructor finds the selected entry by comparing keys with name(), so this hand-written
    // key must equal name(GenericMission::freeFlight).
    QList<Kind> out{{QStringLiteral("freeFlight"), label(GenericMission::freeFlight), GenericMission::freeFlight},
                    {QStringLiteral("base"), QStringLiteral("Base flight"), std::nullopt}};
    for (GenericMission kind : allGenericMissions)
        if (kind != GenericMission::freeFlight) out.append({name(kind), label(kind), kind});
    return out;
}

QString MissionKinds::iconOf(const Kind& kind, const std::optional<MissionOnRoster>& rostered)
{
    // The base entry has no kind and is settled first; otherwise an empty rostered mission would
    // equal it below. Someone rostered for training gets the tick on training only, if no base
    // roster is set.
    if (!kind.kind) return rostered && rostered->roster ? QStringLiteral("check_circle") : QStringLiteral("location_city");
    return rostered && rostered->genericMission == kind.kind ? QStringLiteral("check_circle") : missionKindsIcon(*kind.kind);
}

MissionKinds::MissionKinds(std::optional<GenericMission> shown, const std::optional<MissionOnRoster>& rostered, Choose choose, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mission-kinds-box"));
    const QList<Kind> all = kinds();
    const QString selected = shown ? name(*shown) : QStringLiteral("base");
    const auto iconFor = [&](const Kind& k) {
        const QString icon = iconOf(k, rostered);
        // The icon name doubles as the mark for a rostered kind, so iconOf() and the tests here
        // must use the same text.
        return icon == u"check_circle" ? rosterTickIcon() : materialIcon(icon);
    };

    // Placed by hand, not by a layout: the row of segments must not hold the page wider than
    // the drop-down needs.
    segments_ = new QWidget(this);
    segments_->setObjectName(QStringLiteral("mission-kinds"));
    auto* row = new QHBoxLayout(segments_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(segments_);
    group->setExclusive(true);
    for (const Kind& k : all) {
        auto* b = new QPushButton(iconFor(k), k.label, segments_);
        b->setObjectName("mission-kind-" + k.key);
        b->setProperty("segment", true);
        b->setCheckable(true);
        b->setChecked(k.key == selected);
        if (iconOf(k, rostered) == u"check_circle") b->setToolTip(QStringLiteral("On your roster"));
        group->addButton(b);
        // clicked comes from a press and not from setChecked(), so building the row does not call
        // back. Pressing the selected segment again does.
        connect(b, &QPushButton::clicked, this, [choose, k] {
            if (choose) choose(k.kind);
        });
        row->addWidget(b);
    }

    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("mission-kinds-dropdown"));
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMinimumContentsLength(8);
    for (const Kind& k : all) {
        list_->addItem(iconFor(k), k.label, k.key);
        if (k.key == selected) list_->setCurrentIndex(list_->count() - 1);
    }
    connect(list_, &QComboBox::activated, this, [choose, all](int index) {
        // The index points into the copied list, so the entries must be added in that list's
        // order.
        if (choose && index >= 0 && index < all.size()) choose(all[index].kind);
    });

    // The taller of the two sets the height, so switching between them does not move the page
    // below.
    setMinimumHeight(std::max(segments_->sizeHint().height(), list_->sizeHint().height()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fit();
}

// With five kinds the limit is 750: at 749 the drop-down shows, at 750 the segments.
bool MissionKinds::dropDown() const { return width() < segmentWidth * int(kinds().size()); }

void MissionKinds::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void MissionKinds::fit()
{
    const bool down = dropDown();
    segments_->setVisible(!down);
    list_->setVisible(down);
    if (down) {
        list_->setGeometry(0, 0, width(), height());
        return;
    }
    // The row is centred and not stretched: 900 wide with a hint of 700, it starts at 100.
    const int w = std::min(width(), segments_->sizeHint().width());
    segments_->setGeometry((width() - w) / 2, 0, w, height());
}
