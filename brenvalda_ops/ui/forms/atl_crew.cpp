/*
 * Lays out the crew part of the form as one entry per seat, each with an avatar, a status dot, the
 * name field and, where it applies, a signature. The constructor walks the given fields, matches
 * their keys to crew roles and joins two sources: the person in the duty's seat and the value in
 * the form. Either may be missing, and a seat with neither appears only if the activity calls for
 * its role.
 */
#include "ui/forms/atl_crew.h"

#include "model/person.h"
#include "services/repo.h"
#include "ui/forms/atl_parts.h"
#include "ui/forms/field_widget.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/tap_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The person in the duty's seat of the role: a user record only.
const SyncRecord* atlPersonOf(Repo& repo, const FormContext& ctx, CrewRole role)
{
    // Any gap on the way gives null: no duty, no slot for the role, a slot without a user id, or a
    // record that is absent, deleted or not a user.
    if (!ctx.duty()) return nullptr;
    const auto slot = ctx.duty()->slot(role);
    if (!slot || !slot->userId) return nullptr;
    const SyncRecord* rec = repo.get(*slot->userId);
    return rec && !rec->isDeleted() && rec->type == u"user" ? rec : nullptr;
}

} // namespace

AtlCrew::AtlCrew(Repo& repo, const FormContext& ctx, const QList<FieldDef>& fields, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("atl-crew"));
    // Ties field keys to roles. Fields with other keys are skipped by the loop, and the entries
    // follow the order of the fields, not of this list.
    static const QList<std::pair<QString, CrewRole>> seats{{QStringLiteral("pic"), CrewRole::commander}, {QStringLiteral("sic"), CrewRole::copilot},
                                                           {QStringLiteral("tcm"), CrewRole::tcm},       {QStringLiteral("doctor"), CrewRole::doctor},
                                                           {QStringLiteral("nurse"), CrewRole::nurse},   {QStringLiteral("ar"), CrewRole::alpineRescuer}};
    auto* flow = new FlowLayout(this, 12, 8);
    const auto activity = ctx.activity();
    for (const FieldDef& f : fields) {
        const auto seat = std::find_if(seats.begin(), seats.end(), [&](const auto& s) { return s.first == f.key; });
        if (seat == seats.end()) continue;
        const CrewRole role = seat->second;
        std::optional<FieldDef> sig;
        // The first field named after the seat is its signature, "pic_sig" for "pic".
        for (const FieldDef& s : fields)
            if (!sig && s.key == f.key + QStringLiteral("_sig")) sig = s;
        const SyncRecord* person = atlPersonOf(repo, ctx, role);
        const QString value = formValueText(ctx.value(f.key));
        // An empty nurse seat, for instance, is left out unless the activity lists the nurse among
        // its roles; with no activity it is left out too.
        if (value.isEmpty() && !person && !(activity && activity->crewRoles().contains(role))) continue;
        // An overridden value counts as typed even when an automatic one exists, so orange wins
        // over green; neutral means neither.
        const bool typed = ctx.isOverridden(f.key);
        const bool automatic = !typed && !ctx.autoValue(f.key).is_null();

        auto* entry = new QWidget(this);
        entry->setObjectName(QStringLiteral("atl-crew-") + f.key);
        entry->setFixedWidth(340);
        auto* el = new QVBoxLayout(entry);
        el->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        auto* face = new TapArea(entry);
        face->setObjectName(QStringLiteral("atl-crew-avatar-") + f.key);
        auto* fl = new QGridLayout(face);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->addWidget(new PersonAvatar(repo, person, 36, value, face), 0, 0);
        auto* dot = new QLabel(face);
        dot->setObjectName(QStringLiteral("atl-crew-dot"));
        dot->setFixedSize(11, 11);
        const ScreenColours& colours = ScreenColours::now();
        const QString colour = cssColour(typed ? colours.orange : automatic ? colours.green : colours.neutral);
        dot->setProperty("state", typed ? QStringLiteral("typed") : automatic ? QStringLiteral("automatic") : QStringLiteral("empty"));
        dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(colour));
        // Shares grid cell 0, 0 with the avatar, so the dot lies over its lower right corner.
        fl->addWidget(dot, 0, 0, Qt::AlignRight | Qt::AlignBottom);
        if (person) {
            const Person p(*person);
            face->setToolTip(QStringLiteral("Open ") + p.fullName());
            // The tap callback keeps a copy of the id, not the record pointer, so it does not
            // depend on the record staying in place.
            const QString id = person->id;
            connect(face, &TapArea::tapped, face, [face, &repo, id] { openPerson(face, repo, id); });
        } else {
            face->setToolTip(QStringLiteral("No profile"));
        }
        row->addWidget(face, 0, Qt::AlignTop);
        row->addWidget(AtlParts::crewField(repo, ctx, f, f.label, value), 1);
        el->addLayout(row);
        // A signature tile needs someone to sign: a person in the seat or a name in the field.
        if (sig && (person || !value.isEmpty())) el->addWidget(new SignatureTile(repo, ctx, *sig, false, entry));
        flow->addWidget(entry);
    }
}
