/*
 * Edits one mission message through a form and writes the sheet back to the store. Each change in
 * the form becomes a draft, stored together with the sheet it began from, so leaving the page
 * loses nothing and a later visit can tell that the stored sheet has moved on. save() checks the
 * right to edit again, writes either the merged parts or the whole sheet, and only then forgets
 * the draft.
 */
#include "ui/mission/mission_edit_page.h"

#include "comms/comms_rules.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/comms/chat_messages.h"
#include "ui/mission/mission_editor.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>
#include <QSet>
#include <QPushButton>
#include <QVBoxLayout>

namespace MissionSheetEdit {

// Works member by member on the top level. If the town was opened as A and edited to B while
// someone else changed the notes, the town becomes B and their notes stay. A member missing from
// the edited sheet is erased, and one that neither side holds is left as stored.
JsonObject merged(const JsonObject& stored, const JsonObject& opened, const JsonObject& edited)
{
    JsonObject out = stored;
    const auto differs = [&](std::string_view key) {
        const Json* was = opened.if_contains(key);
        const Json* now = edited.if_contains(key);
        // A member counts as changed when only one side has it, or when both have it with
        // different values.
        return (was == nullptr) != (now == nullptr) || (was && *was != *now);
    };
    QSet<QString> keys;
    for (const auto& member : opened) keys.insert(toQString(std::string_view(member.key())));
    for (const auto& member : edited) keys.insert(toQString(std::string_view(member.key())));
    for (const QString& key : keys) {
        const std::string k = key.toStdString();
        if (!differs(k)) continue;
        if (const Json* now = edited.if_contains(k)) out[k] = *now;
        else out.erase(k);
        // The contact rows showed the older single contacts too: once the rows are written,
        // those are in them.
        if (key == u"contactList") {
            out.erase("contact");
            out.erase("moreContacts");
        }
    }
    return out;
}

} // namespace MissionSheetEdit

MissionEditPage::MissionEditPage(Repo& repo, const ChatMessage& message, MissionFieldsOptions options, QWidget* parent)
    : PageScaffold(QStringLiteral("Change mission"), new QWidget, parent), repo_(repo), messageId_(message.id()),
      messageCopy_(message.record())
{
    setObjectName(QStringLiteral("mission-edit"));
    const CocMission storedSheet = message.mission().value_or(CocMission{});
    bool changedMeanwhile = false;
    if (const auto it = missionEditDrafts(repo_).constFind(messageId_); it != missionEditDrafts(repo_).constEnd()) {
        value_ = *it;
        // A draft without a recorded base is compared with the stored sheet itself, which gives no
        // notice.
        changedMeanwhile = missionEditDraftBases(repo_).value(messageId_, storedSheet) != storedSheet;
    } else {
        value_ = storedSheet;
    }
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("mission-save"));
    save->setFlat(true);
    connect(save, &QPushButton::clicked, this, &MissionEditPage::save);
    addAction(save);
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(0, 0, 0, 0);
    auto* page = new PageBody(720, {12, 12, 12, 12});
    if (changedMeanwhile) {
        // The whole sheet is one field: saving these edits replaces what was changed meanwhile.
        auto* notice = new QLabel(QStringLiteral("The mission was changed by someone else after these edits began. Saving replaces their changes."));
        notice->setObjectName(QStringLiteral("mission-changed-meanwhile"));
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().middleLevel)));
        page->addWidget(notice);
    }
    const QString id = messageId_;
    fields_ = new MissionFields(repo_, value_, [this, id, storedSheet](const CocMission& m) {
        value_ = m;
        // The base is recorded with the first edit only. Later edits and visits keep it, otherwise
        // the comparison at the next opening would miss what changed in between.
        if (!missionEditDrafts(repo_).contains(id)) missionEditDraftBases(repo_).insert(id, storedSheet);
        missionEditDrafts(repo_).insert(id, m);
    }, options);
    page->addWidget(fields_);
    // What the fields hold before the person changes anything: a fresh edit saves only the parts
    // that differ from it.
    if (!missionEditDrafts(repo_).contains(id)) opened_ = fields_->value().toJson();
    auto* send = new QPushButton(materialIcon(QStringLiteral("save")), QStringLiteral("Save and send to the crew"));
    send->setObjectName(QStringLiteral("mission-save-send"));
    send->setMinimumHeight(44);
    connect(send, &QPushButton::clicked, this, &MissionEditPage::save);
    page->addWidget(send);
    v->addWidget(page);
}

bool MissionEditPage::save()
{
    // The message is read again because it may have changed since the page opened; the copy made
    // at opening serves when the lookup finds none.
    const std::optional<ChatMessage> stored = CommsLookups::chatMessage(repo_, messageId_);
    const ChatMessage message = stored ? *stored : ChatMessage(messageCopy_);
    const SyncRecord* me = repo_.me();
    // The right is checked on the message as it is now, so a mission closed while the form was
    // open is refused. The draft stays in that case.
    if (!me || !CommsRules::canEditMission(Person(*me), message, repo_)) {
        showMessage(this, QStringLiteral("This mission is closed or not yours to change"), {.error = true});
        return false;
    }
    // Who changed the sheet last rides along; the server checks the same right on all three.
    const JsonObject sheet = opened_ ? MissionSheetEdit::merged(message.record().map(QStringLiteral("mission")), *opened_, value_.toJson())
                                     : value_.toJson();
    repo_.patch(ChatMessage::recordType, messageId_,
                {{"mission", Json(sheet)}, {"missionUpdatedBy", toJson(Person(*me).id())},
                 {"missionUpdatedAt", toJson(commsTimeText(commsNow(repo_)))}});
    if (AppServices* services = AppScope::read(this)) services->sync().syncNow();
    // Draft and base go together: a base left behind would be taken for the start of the next
    // draft.
    missionEditDrafts(repo_).remove(messageId_);
    missionEditDraftBases(repo_).remove(messageId_);
    const QString summary = value_.summary();
    // The parent is fetched before the page is popped, as the message has to appear on a widget
    // that stays.
    QWidget* anchor = parentWidget();
    popPage(this);
    if (anchor) showMessage(anchor, QStringLiteral("Mission changed: ") + summary);
    return true;
}
