#pragma once

// The mission editor's memory: unsaved edits of a mission message wait here until they are
// saved. The editor's page is mission_edit_page, its form mission_fields.

#include "comms/coc_mission.h"

#include <QHash>
#include <QString>

class Repo;

// Message record id → the last sheet its editor built; memory only, kept with the store.
QHash<QString, CocMission>& missionEditDrafts(const Repo& repo);

// Message record id → the stored sheet a draft started from, so that a change made meanwhile by
// someone else is noticed instead of silently replaced.
QHash<QString, CocMission>& missionEditDraftBases(const Repo& repo);
