#include "ui/base/base_rights.h"

#include "duty/activity_category.h"
#include "model/access.h"
#include "model/lookups.h"
#include "services/repo.h"

BaseRights BaseRights::of(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    const bool manage = me && PersonAccess::can(*me, Access::manageBases);
    return {.manageBases = manage, .categorySettings = manage && canEditCategorySettings(Lookups::person(repo, repo.userId()))};
}
