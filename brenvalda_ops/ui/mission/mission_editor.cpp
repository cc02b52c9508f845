/*
 * Keeps both tables in one struct per store, so a draft and the base it started from share the
 * same lifetime.
 */
#include "ui/mission/mission_editor.h"

#include "services/repo.h"
#include "services/store_state.h"

namespace {

struct MissionEditMemory {
    QHash<QString, CocMission> drafts;
    QHash<QString, CocMission> bases;
};

} // namespace

QHash<QString, CocMission>& missionEditDrafts(const Repo& repo) { return StoreState::of<MissionEditMemory>(repo).drafts; }

QHash<QString, CocMission>& missionEditDraftBases(const Repo& repo) { return StoreState::of<MissionEditMemory>(repo).bases; }
