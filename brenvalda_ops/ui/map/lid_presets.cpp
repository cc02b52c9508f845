/*
 * Gathers the LID presets of the settings and the activities into one list without repeats, and
 * gives a route point a LID when the presets that lead to it agree on a single one.
 */
#include "ui/map/lid_presets.h"

#include "model/lookups.h"

#include <QSet>

QList<GatheredLidPreset> allLidPresets(const RecordLookup& lookup)
{
    QList<GatheredLidPreset> out;
    QSet<QString> seen;
    const auto offer = [&](const LidPreset& preset, const QString& source) {
        if (preset.lid.isEmpty()) return;
        // Presets count as repeats only when LID and route both match, so one route may appear
        // with several LIDs.
        const QString key = preset.lid + u'|' + preset.route();
        if (seen.contains(key)) return;
        seen.insert(key);
        out.push_back({preset, source});
    };
    for (const LidPreset& preset : Lookups::globalLidPresets(lookup)) offer(preset, QStringLiteral("Global"));
    for (const Activity& activity : Lookups::activities(lookup))
        for (const LidPreset& preset : activity.lidPresets()) offer(preset, activity.displayName());
    return out;
}

namespace {

QSet<QString> lidPresetNamesOf(const TaskPoint& point)
{
    QSet<QString> names;
    for (const QString& n : {point.name, point.routeName()}) {
        // Blank names are left out, so a preset with an empty destination never matches a nameless
        // point.
        const QString t = n.trimmed().toLower();
        if (!t.isEmpty()) names.insert(t);
    }
    return names;
}

} // namespace

TaskPoint withPresetLid(const RecordLookup& lookup, const TaskPoint& point, const std::optional<TaskPoint>& previous)
{
    const QSet<QString> names = lidPresetNamesOf(point);
    if (names.isEmpty()) return point;
    QList<LidPreset> candidates;
    for (const GatheredLidPreset& g : allLidPresets(lookup))
        if (names.contains(g.preset.to.trimmed().toLower())) candidates << g.preset;
    if (candidates.size() >= 2 && previous) {
        // With two or more matches, only presets starting at the previous point stay; if none
        // does, the point keeps its LID.
        const QSet<QString> before = lidPresetNamesOf(*previous);
        QList<LidPreset> kept;
        for (const LidPreset& c : candidates)
            if (before.contains(c.from.trimmed().toLower())) kept << c;
        candidates = kept;
    }
    QSet<QString> lids;
    // Trimming makes "A1" and "A1 " count as one LID.
    for (const LidPreset& c : candidates) lids.insert(c.lid.trimmed());
    if (lids.size() != 1) return point;
    return point.withLid(*lids.begin());
}
