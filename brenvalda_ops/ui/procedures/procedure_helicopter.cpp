/*
 * Holds the chosen helicopter type in memory and in the store's metadata, and derives from it the
 * type whose procedures apply. load() and choose() both replace the choice and emit changed().
 * Types are matched by the text of typeKey(), so case and outer spaces in a model don't matter.
 */
#include "ui/procedures/procedure_helicopter.h"

#include "model/lookups.h"
#include "services/store_state.h"
#include "services/repo.h"

#include <map>

ProcedureHelicopter& ProcedureHelicopter::of(const Repo& repo) { return StoreState::of<ProcedureHelicopter>(repo); }

QString ProcedureHelicopter::typeKey(const QString& model) { return model.trimmed().toUpper(); }

void ProcedureHelicopter::load(Repo& repo)
{
    std::optional<QString> value;
    if (const auto stored = repo.metaText(metaKey)) {
        const QString text = *stored;
        // "*" is tested first, so it is not looked up as an id. Text that names no helicopter is
        // kept as a type; empty text means automatic.
        if (text == all) value = text;
        else if (const auto heli = Lookups::helicopter(repo, text)) value = typeKey(heli->model());
        else if (!text.isEmpty()) value = text;
    }
    ProcedureHelicopter& self = of(repo);
    self.chosen_ = value;
    Q_EMIT self.changed();
}

void ProcedureHelicopter::choose(Repo& repo, const std::optional<QString>& key)
{
    ProcedureHelicopter& self = of(repo);
    self.chosen_ = key;
    Q_EMIT self.changed();
    if (key) repo.setMeta(metaKey, *key);
    else repo.removeMeta(metaKey);
}

std::optional<QString> ProcedureHelicopter::effective(const Repo& repo, const std::optional<Duty>& currentDuty)
{
    const auto& chosen = of(repo).chosen_;
    // "*" and an automatic choice without a type both give none; chosen() tells them apart.
    if (chosen) return *chosen == all ? std::nullopt : chosen;
    if (!currentDuty) return std::nullopt;
    const auto heli = Lookups::helicopter(repo, currentDuty->record().str("helicopterId"));
    if (!heli) return std::nullopt;
    const QString key = typeKey(heli->model());
    return key.isEmpty() ? std::nullopt : std::optional(key);
}

QList<ProcedureHelicopter::Type> ProcedureHelicopter::types(const RecordLookup& lookup)
{
    // Models " ab12" and "AB12" share the entry "AB12" with both registrations.
    std::map<QString, QStringList> byKey;
    for (const Helicopter& h : Lookups::helicopters(lookup)) {
        const QString reg = h.registration().trimmed();
        const QString key = typeKey(h.model());
        if (reg.isEmpty() || key.isEmpty()) continue;
        byKey[key] << reg;
    }
    QList<Type> out;
    for (const auto& [key, regs] : byKey) out.append({key, regs});
    return out;
}
