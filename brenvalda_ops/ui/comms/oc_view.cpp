#include "ui/comms/oc_view.h"

#include "comms/coc_person.h"
#include "model/lookups.h"

OcViewHolder& OcViewHolder::instance()
{
    static OcViewHolder holder;
    return holder;
}

void OcViewHolder::setCentre(const std::optional<QString>& userId)
{
    if (centreId_ == userId) return;
    centreId_ = userId;
    Q_EMIT changed();
}

namespace OcView {

std::optional<Person> centre(const RecordLookup& lookup, const std::optional<QString>& signedInId)
{
    const std::optional<QString>& id = OcViewHolder::instance().centreId();
    if (!id) return std::nullopt;
    const std::optional<Person> me = Lookups::person(lookup, signedInId);
    const std::optional<Person> centre = Lookups::person(lookup, *id);
    if (!me || !centre || !CocPerson::canActFor(*me, *centre)) return std::nullopt;
    return centre;
}

} // namespace OcView
