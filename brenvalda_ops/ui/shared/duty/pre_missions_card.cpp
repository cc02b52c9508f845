/*
 * Draws open pre-missions as read-only tiles, for one base's crew or for a centre with several
 * bases. Both builders read PreMissionLookups, return nullptr when nothing is open, and share one
 * tile function; the base name they pass decides whether the tile names its base. The caller gives
 * the local time, so all tiles of a card are dated against the same moment.
 */
#include "ui/shared/duty/pre_missions_card.h"

#include "duty/pre_mission.h"
#include "model/base.h"
#include "model/lookups.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/chat_time.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

// An unknown creator is shown as the operation centre, so the line has a sender even when the
// person's record is not found.
QString PreMissionsCard::byLine(const RecordLookup& lookup, const PreMission& pre, const QDateTime& localNow)
{
    const std::optional<Person> creator = Lookups::person(lookup, pre.createdBy());
    return (creator ? creator->fullName() : QStringLiteral("operation centre")) + QStringLiteral(" · ") +
           chatTime(pre.createdAt(), localNow) + QStringLiteral(" · waiting for the mission");
}

namespace {

QWidget* preMissionTile(const RecordLookup& lookup, const PreMission& pre, const QString& baseName, const QDateTime& localNow)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("pre-mission-") + pre.id());
    auto* h = new QHBoxLayout(tile);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(QStringLiteral("hourglass_top"), 22, ScreenColours::now().waitsItsTurn), 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    auto* title = new QLabel(pre.record().str("title").value_or(QString()));
    title->setObjectName(QStringLiteral("pre-mission-title"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    // The title label is hidden only when the title is empty and a base name can head the tile
    // instead. On the crew's card, which passes no base name, the label stays even without text.
    title->setVisible(!title->text().isEmpty() || baseName.isEmpty());
    v->addWidget(title);
    QStringList lines;
    if (!baseName.isEmpty()) lines.append(baseName);
    if (!pre.place().isEmpty()) lines.append(pre.place());
    if (!pre.record().str("notes").value_or(QString()).isEmpty()) lines.append(pre.record().str("notes").value_or(QString()));
    // Taken before the line about the creator is added, so it tells whether the tile has anything
    // beyond the title and that line. With a place but no notes it is true; with no base, place or
    // notes it is false.
    const bool threeLine = !lines.isEmpty();
    lines.append(PreMissionsCard::byLine(lookup, pre, localNow));
    auto* sub = new QLabel(lines.join(QLatin1Char('\n')));
    sub->setObjectName(QStringLiteral("pre-mission-lines"));
    sub->setProperty("threeLine", threeLine);
    sub->setWordWrap(true);
    v->addWidget(sub);
    h->addLayout(v, 1);
    return tile;
}

} // namespace

QWidget* PreMissionsCard::build(const RecordLookup& lookup, const QString& baseId, const QDateTime& localNow)
{
    // The tiles keep the order the lookup returns; nothing is sorted here, unlike in the centre's
    // card.
    const QList<PreMission> open = PreMissionLookups::preMissions(lookup, baseId);
    if (open.isEmpty()) return nullptr;
    auto* card = new SectionCard(QStringLiteral("Pre-missions"),
                                 {.subtitle = QStringLiteral("For information only, nothing to accept. They end when the mission arrives from the operation centre."),
                                  .icon = QStringLiteral("hourglass_top")});
    card->setObjectName(QStringLiteral("pre-missions"));
    // The empty base name leaves the base out of the tile, since the whole card belongs to one
    // base.
    for (const PreMission& pre : open) card->addWidget(preMissionTile(lookup, pre, QString(), localNow));
    return card;
}

QWidget* PreMissionsCard::buildForCentre(const RecordLookup& lookup, const QStringList& baseIds, const QDateTime& localNow)
{
    QList<std::pair<PreMission, QString>> open;
    for (const QString& baseId : baseIds) {
        const std::optional<Base> base = Lookups::base(lookup, baseId);
        // Each pre-mission is paired with its base's label now, because the sort below mixes the
        // bases. A base that is not found is labelled with its id. A base id given twice would
        // list its pre-missions twice.
        for (const PreMission& pre : PreMissionLookups::preMissions(lookup, baseId))
            open.append({pre, QStringLiteral("Base ") + (base ? base->name() : baseId)});
    }
    if (open.isEmpty()) return nullptr;
    // Newest first over all the bases, as for one; no time counts as the oldest.
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) {
        const QDateTime none = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
        // Greater-than puts the latest time first. The sort is stable, so equal times, and several
        // entries without a time, keep the order of baseIds and of the lookup within each base.
        return a.first.createdAt().value_or(none) > b.first.createdAt().value_or(none);
    });
    auto* card = new SectionCard(QStringLiteral("Pre-missions"),
                                 {.subtitle = QStringLiteral("Announced to the crews of your bases; each ends when its mission is sent."),
                                  .icon = QStringLiteral("hourglass_top")});
    card->setObjectName(QStringLiteral("oc-pre-missions"));
    for (const auto& [pre, base] : open) card->addWidget(preMissionTile(lookup, pre, base, localNow));
    return card;
}
