#pragma once

// The mission editor of the operation centre: a full page over one mission message whose form
// changes a copy of the mission sheet; saving writes back the parts of the sheet the person
// changed, over the sheet as stored then (edits that waited from an earlier visit write it whole).
// Unsaved edits of a message wait in memory (mission_editor.h) until they are saved.

#include "comms/coc_mission.h"
#include "comms/comms.h"
#include "model/sync_record.h"
#include "ui/mission/mission_fields.h"
#include "ui/widgets/page_scaffold.h"

#include <optional>

class Repo;

namespace MissionSheetEdit {
// The stored sheet with the parts that differ between the fields as opened and as edited.
JsonObject merged(const JsonObject& stored, const JsonObject& opened, const JsonObject& edited);
}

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
    std::optional<JsonObject> opened_;
};
