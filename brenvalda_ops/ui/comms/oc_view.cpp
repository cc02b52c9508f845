/*
 * Keeps the chosen centre's id in one holder per store and works out from it, on each call, whom
 * the signed-in person may act for.
 */
#include "ui/comms/oc_view.h"

#include "comms/coc_person.h"
#include "model/lookups.h"
#include "services/store_state.h"
#include "services/repo.h"

#include <algorithm>

OcViewHolder& OcViewHolder::of(const Repo& repo) { return StoreState::of<OcViewHolder>(repo); }

void OcViewHolder::setCentre(const std::optional<QString>& userId)
{
    // Choosing the same centre again emits nothing, which spares the listeners a rebuild.
    if (centreId_ == userId) return;
    centreId_ = userId;
    Q_EMIT changed();
}

namespace OcView {

std::optional<Person> centre(const Repo& repo, const std::optional<QString>& signedInId)
{
    const std::optional<QString>& id = OcViewHolder::of(repo).centreId();
    if (!id) return std::nullopt;
    const std::optional<Person> me = Lookups::person(repo, signedInId);
    const std::optional<Person> centre = Lookups::person(repo, *id);
    // The right is checked on every read, so a held id stops counting once it is lost, although
    // the holder keeps it.
    if (!me || !centre || !CocPerson::canActFor(*me, *centre)) return std::nullopt;
    return centre;
}

QList<Person> centres(const RecordLookup& lookup, const std::optional<QString>& signedInId)
{
    const std::optional<Person> me = Lookups::person(lookup, signedInId);
    if (!me || me->isDeleted()) return {};
    QList<Person> out;
    for (const Person& p : Lookups::people(lookup))
        if (CocPerson::canActFor(*me, p)) out << p;
    // Centres of "all" lead whatever their name: Z with "all" comes before A with one region.
    std::stable_sort(out.begin(), out.end(), [](const Person& a, const Person& b) {
        const bool allA = CocPerson::cocRegionId(a) == QLatin1String("all");
        const bool allB = CocPerson::cocRegionId(b) == QLatin1String("all");
        if (allA != allB) return allA;
        return a.fullName() < b.fullName();
    });
    return out;
}

} // namespace OcView
