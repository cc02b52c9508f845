/*
 * Builds the page inside a RepoBuilder, whose function looks up the helicopter, its type and the
 * checklists each time it runs and returns a fresh widget tree. Rows open the editor for an
 * existing checklist, while the buttons first write a new record through makeNew and then open the
 * editor on the id it returns. Nothing is held between runs except the helicopter id and the
 * reference to the repo, so the repo must outlive the page.
 */
#include "ui/checklists/checklist_admin_screen.h"

#include "model/helicopter.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "services/repo.h"
#include "ui/checklists/checklist_editor.h"
#include "ui/checklists/checklist_editor_parts.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

using ChecklistEditorParts::EditorTapRow;
using ChecklistEditorParts::editorLimited;

// Writes a usable record in one patch, so the editor opened right after it finds the checklist by
// the returned id.
QString ChecklistAdminScreen::makeNew(Repo& repo, ChecklistKind kind, const std::optional<QString>& helicopterId,
                                      const std::optional<QString>& typeId)
{
    const QString id = Checklist::newIdFrom(newId());
    // Counted before the new record is written, so the order starts at 0: with four checklists
    // found, the new one gets 4.
    const int order = static_cast<int>(ChecklistLookups::checklists(repo).size());
    FieldChanges fields{{"name", toJson(kind == ChecklistKind::normal ? QStringLiteral("New checklist") : QStringLiteral("QRH"))},
                        {"kind", toJson(key(kind))}};
    // Only the id that was given is written. The page relies on this: a checklist with a
    // helicopter id is listed under that helicopter, one with a type id under the type.
    if (typeId) fields.set(QStringLiteral("typeId"), toJson(*typeId));
    if (helicopterId) fields.set(QStringLiteral("helicopterId"), toJson(*helicopterId));
    // A new checklist starts with two roles because the editor offers to remove a role only while
    // another remains.
    fields.set(QStringLiteral("roles"), Json(JsonArray{JsonObject{{"id", "pf"}, {"name", "Pilot flying"}},
                                                       JsonObject{{"id", "pm"}, {"name", "Pilot monitoring"}}}));
    fields.set(QStringLiteral("sections"), Json(JsonArray{}));
    fields.set(QStringLiteral("order"), Json(order));
    repo.patch(Checklist::recordType, id, fields);
    return id;
}

ChecklistAdminScreen::ChecklistAdminScreen(Repo& repo, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checklist-admin"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The id is captured by value, since the builder function outlives the constructor's
    // arguments.
    column->addWidget(new RepoBuilder(repo, [this, &repo, helicopterId]() -> QWidget* {
        // When the helicopter isn't found, reg stays empty and type below stays unset; the page is
        // still built, with its last card headed "Only this helicopter".
        const auto heli = Lookups::helicopter(repo, helicopterId);
        const QString reg = heli ? heli->registration() : QString();
        auto* body = new QWidget;
        auto* scaffold = new PageScaffold(QStringLiteral("Checklists of ") + reg, editorLimited(body));
        auto* c = new QVBoxLayout(body);
        auto* company = new SectionCard(QStringLiteral("For the whole company"));
        auto* showWho = new QCheckBox(QStringLiteral("Show who ticked and when"));
        showWho->setObjectName(QStringLiteral("show-who"));
        // Set before the signal is connected, so showing the stored state doesn't write it back.
        showWho->setChecked(Checklists::showWho(repo));
        showWho->setEnabled(GlobalSettings::canChangeOfficeKeys(repo.signedInPerson()));
        // Ticked stores an empty value and only unticked stores an explicit false, so "on" is
        // never written as true.
        connect(showWho, &QCheckBox::toggled, showWho, [&repo](bool on) {
            repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{"checklistsShowWho", on ? Json() : Json(false)}});
        });
        company->addWidget(showWho);
        company->addWidget(checklistMuted(QStringLiteral("Off: ticked lines show only the tick, on every checklist"), false, true));
        c->addWidget(company);
        const auto rowOf = [this, &repo](const Checklist& cl) {
            QStringList parts{label(cl.kind()), QStringLiteral("%1 sections").arg(cl.sections().size())};
            if (!cl.edition().isEmpty()) parts << cl.edition();
            // Copied out because the checklist is a loop element that is gone by the time of the
            // tap. The editor looks the record up again by this id.
            const QString id = cl.id();
            return new EditorTapRow(QStringLiteral("admin-") + id, checklistName(cl), parts.join(QStringLiteral("  ·  ")),
                                    [this, &repo, id] { pushPage(this, new ChecklistEditorScreen(repo, id)); },
                                    cl.kind() == ChecklistKind::abnormal ? QStringLiteral("warning_amber") : QStringLiteral("checklist"));
        };
        // Each call below passes either a helicopter id or a type id and leaves the other empty,
        // which keeps makeNew's rule that exactly one is set.
        const auto newButton = [this, &repo](const QString& name, const QString& text, ChecklistKind kind,
                                            std::optional<QString> heliId, std::optional<QString> typeId) {
            auto* b = new QPushButton(text);
            b->setObjectName(name);
            connect(b, &QPushButton::clicked, this, [this, &repo, kind, heliId, typeId] {
                const QString id = makeNew(repo, kind, heliId, typeId);
                pushPage(this, new ChecklistEditorScreen(repo, id));
            });
            return b;
        };
        // Without a type there is no type card, and the hint at the bottom of the page takes its
        // place.
        const auto type = heli ? Lookups::heliType(repo, heli->typeId()) : std::nullopt;
        if (type) {
            auto* card = new SectionCard(QStringLiteral("Every ") + type->name());
            const QList<Checklist> ofType = ChecklistLookups::checklistsOfType(repo, type->id());
            if (ofType.isEmpty()) card->addWidget(checklistMuted(QStringLiteral("None yet.")));
            for (const Checklist& cl : ofType) card->addWidget(rowOf(cl));
            card->addWidget(newButton(QStringLiteral("new-type-normal"), QStringLiteral("Normal checklist for every ") + type->name(),
                                      ChecklistKind::normal, std::nullopt, type->id()));
            card->addWidget(newButton(QStringLiteral("new-type-abnormal"), QStringLiteral("Abnormal checklist for every ") + type->name(),
                                      ChecklistKind::abnormal, std::nullopt, type->id()));
            c->addWidget(card);
        }
        auto* own = new SectionCard(QStringLiteral("Only ") + (heli ? reg : QStringLiteral("this helicopter")));
        // A checklist made for a type carries no helicopter id, so it can't match here and isn't
        // listed in both cards.
        QList<Checklist> mine;
        for (const Checklist& cl : ChecklistLookups::checklists(repo))
            if (cl.helicopterId() == helicopterId) mine.append(cl);
        if (mine.isEmpty()) own->addWidget(checklistMuted(QStringLiteral("None yet.")));
        for (const Checklist& cl : mine) own->addWidget(rowOf(cl));
        own->addWidget(newButton(QStringLiteral("new-heli-normal"), QStringLiteral("Normal checklist for ") + reg, ChecklistKind::normal,
                                 helicopterId, std::nullopt));
        own->addWidget(newButton(QStringLiteral("new-heli-abnormal"), QStringLiteral("Abnormal checklist for ") + reg,
                                 ChecklistKind::abnormal, helicopterId, std::nullopt));
        c->addWidget(own);
        if (!type) c->addWidget(checklistMuted(QStringLiteral("This helicopter has no type yet, so it only has its own checklists.")));
        c->addStretch();
        return scaffold;
    }));
}
