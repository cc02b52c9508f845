/*
 * Reads the signed-in person once and derives both rights; category settings are granted only
 * together with the manage right.
 */
#include "ui/base/base_rights.h"

#include "duty/activity_category.h"
#include "model/base.h"
#include "model/lookups.h"
#include "services/repo.h"

BaseRights BaseRights::of(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    const bool manage = BaseRules::canManage(me);
    return {.manageBases = manage, .categorySettings = manage && canEditCategorySettings(me)};
}
