#pragma once

// The mission editor of the operation centre: a full page over one mission message whose form
// changes a copy of the mission sheet; saving writes the sheet whole back into the message.
// Unsaved edits of a message wait in memory (mission_editor.h) until they are saved.

#include "comms/coc_mission.h"
#include "comms/comms.h"
#include "model/sync_record.h"
#include "ui/mission/mission_fields.h"
#include "ui/widgets/page_scaffold.h"

class Repo;

class MissionEditPage : public PageScaffold {
    Q_OBJECT
public:
    MissionEditPage(Repo& repo, const ChatMessage& message, MissionFieldsOptions options = {}, QWidget* parent = nullptr);

    MissionFields* fields() const { return fields_; }
    const CocMission& current() const { return value_; }
    // False (with the message shown) when the person may not change the mission.
    bool save();

private:
    Repo& repo_;
    QString messageId_;
    SyncRecord messageCopy_;
    CocMission value_;
    MissionFields* fields_;
};
