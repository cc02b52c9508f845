/*
 * Builds the technical log's list of flights, its crew entries and the briefing's crew table. Each
 * constructor reads the form context and lays out its children in one pass, from the state at that
 * moment. The flight list only displays; both crew widgets make their inputs with atlCrewField,
 * whose callbacks carry typed text through writeFields or writeField into the repo. Those
 * callbacks hold the repo by reference and the context by copy, so the repo must outlive the
 * widgets.
 */
#include "ui/forms/atl_editors.h"

#include "forms/defs/atl_rows.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/forms/field_widget.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/form_writers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"
#include "util/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString atlCrewSource = QStringLiteral("the duty crew");

// The name is both the object name and the id in the style selector. Without the id the rule would
// also match the text label, since QLabel derives from QFrame, and paint a second tinted box
// inside the chip. It has to stay a plain selector id such as atl-daily.
QWidget* atlChip(const QString& icon, const QString& text, const QString& colour, const QString& name, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(name);
    QColor tint(colour);
    tint.setAlphaF(0.12);
    chip->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;}").arg(name, tint.name(QColor::HexArgb)));
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(8, 3, 10, 3);
    l->setSpacing(4);
    l->addWidget(new IconLabel(icon, 15, QColor(colour), chip));
    auto* t = new QLabel(text, chip);
    t->setObjectName(name + QStringLiteral("/text"));
    t->setStyleSheet(QStringLiteral("font-size:12.5pt;font-weight:700;color:%1;").arg(colour));
    l->addWidget(t);
    return chip;
}

QWidget* atlRow(const AtlLegRow& row, int index, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("atl-row-") + QString::number(index));
    card->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(card);
    const QString places = (row.from.isEmpty() ? QStringLiteral("?") : row.from) + QStringLiteral("  →  ") + (row.to.isEmpty() ? QStringLiteral("?") : row.to);
    auto* head = new QHBoxLayout;
    auto* lid = new QLabel(QStringLiteral("LID ") + (row.lid.isEmpty() ? QStringLiteral("-") : row.lid), card);
    lid->setObjectName(QStringLiteral("atl-row-lid"));
    lid->setStyleSheet(QStringLiteral("font-weight:700;"));
    head->addWidget(lid);
    auto* route = new QLabel(places, card);
    route->setObjectName(QStringLiteral("atl-row-route"));
    head->addWidget(route, 1);
    l->addLayout(head);
    auto* cells = new QWidget(card);
    auto* flow = new FlowLayout(cells, 14, 6);
    // An empty value turns into a dash and an empty colour leaves the inherited one. Captions are
    // part of the object names, so renaming BLOCK renames atl-cell/BLOCK too.
    const auto cell = [&](const QString& caption, const QString& value, const QString& colour) {
        auto* c = new QWidget(cells);
        c->setObjectName(QStringLiteral("atl-cell/") + caption);
        auto* cl = new QVBoxLayout(c);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(0);
        auto* cap = new QLabel(caption, c);
        cap->setStyleSheet(QStringLiteral("font-size:10px;color:%1;").arg(cssColour(ScreenColours::now().neutral)));
        cl->addWidget(cap);
        auto* v = new QLabel(value.isEmpty() ? QStringLiteral("-") : value, c);
        v->setObjectName(QStringLiteral("atl-value"));
        if (!colour.isEmpty()) v->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
        cl->addWidget(v);
        flow->addWidget(c);
    };
    cell(QStringLiteral("BLOCK OFF"), row.blockOff.value_or(QString()), {});
    cell(QStringLiteral("TAKE-OFF"), row.takeoff.value_or(QString()), {});
    cell(QStringLiteral("LANDING"), row.landing.value_or(QString()), {});
    cell(QStringLiteral("BLOCK ON"), row.blockOn.value_or(QString()), {});
    cell(QStringLiteral("STICK"), AtlLegRow::duration(row.flightMinutes), cssColour(ScreenColours::now().atlGreen));
    cell(QStringLiteral("BLOCK"), AtlLegRow::duration(row.blockMinutes), cssColour(ScreenColours::now().atlGreen));
    cell(QStringLiteral("PAX"), QString::number(row.pax), {});
    cell(QStringLiteral("LDGS"), QString::number(row.landings), {});
    // Missing fuel shows a dash, while a stored zero shows 0. Halves round away from zero: 412.5
    // reads 413.
    cell(QStringLiteral("FUEL kg"), row.fob ? QString::number(std::llround(*row.fob)) : QString(), cssColour(ScreenColours::now().atlAmber));
    l->addWidget(cells);
    return card;
}

// The person in the duty's seat of the role: a user record only.
const SyncRecord* atlPersonOf(Repo& repo, const FormContext& ctx, CrewRole role)
{
    // Every way of having nobody ends in null: no duty, no slot for the role, a slot without a
    // user id, or a record that is absent, deleted or not a user. Callers must check before
    // dereferencing.
    if (!ctx.duty()) return nullptr;
    const auto slot = ctx.duty()->slot(role);
    if (!slot || !slot->userId) return nullptr;
    const SyncRecord* rec = repo.get(*slot->userId);
    return rec && !rec->isDeleted() && rec->type == u"user" ? rec : nullptr;
}

// Used for names and weights alike. With convert the converted value is stored under the field's
// record key; without it writeField gets the plain text. The caller reads the value to show.
AutoField* atlCrewField(Repo& repo, const FormContext& ctx, const FieldDef& f, const QString& label, const QString& text,
                        std::function<Json(const QString&)> convert = {}, const QString& unit = {})
{
    AutoFieldOptions o;
    o.label = label;
    o.dense = true;
    o.unit = unit;
    o.automatic = !ctx.isOverridden(f.key) && !ctx.autoValue(f.key).is_null();
    o.automaticSource = atlCrewSource;
    // Relinking writes null under the record key in place of the typed value, so it is offered
    // only while there is an override to withdraw.
    if (ctx.isOverridden(f.key)) o.relink = [&repo, ctx, key = f.recordKey()] { writeFields(repo, ctx, {{key, nullptr}}); };
    o.inputAt = storeInputAt(repo);
    auto* field = new AutoField(text, [&repo, ctx, f, convert](const QString& t) {
        if (convert) writeFields(repo, ctx, {{f.recordKey(), convert(t)}});
        else writeField(repo, ctx, f, toJson(t));
    }, o);
    field->setObjectName(ctx.formId() + QLatin1Char('/') + f.key);
    return field;
}

} // namespace

Json crewWeightValue(const QString& text)
{
    // Trimming comes first, so blanks alone count as nothing and give null. " 82 " gives the
    // number 82, and a word such as heavy is kept as text without its outer spaces.
    const QString t = text.trimmed();
    if (t.isEmpty()) return nullptr;
    if (const std::optional<Number> n = Numbers::parse(t)) return n->toDouble();
    // Not a number: kept as typed, so nothing the person wrote is lost.
    return toJson(t);
}

AtlSheet::AtlSheet(Repo& /*repo*/, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("atl-sheet"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    const QList<AtlLegRow> rows = ctx.duty() ? AtlLegRow::ofDuty(ctx.lookup(), ctx.duty()->id()) : QList<AtlLegRow>{};
    // The totals come as flight time first, block second, while the chip below prints block first;
    // swapping the names here would swap the labelled times.
    const auto [flight, block] = AtlLegRow::totals(rows);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    const auto daily = DailyCheckFields::line(ctx);
    flow->addWidget(daily ? atlChip(QStringLiteral("verified"), *daily, cssColour(ScreenColours::now().atlGreen), QStringLiteral("atl-daily"), chips)
                          : atlChip(QStringLiteral("pending_actions"), QStringLiteral("Daily check not confirmed"), cssColour(ScreenColours::now().atlAmber), QStringLiteral("atl-daily"), chips));
    flow->addWidget(atlChip(QStringLiteral("flight"), counted(rows.size(), QStringLiteral("flight")),
                            cssColour(ScreenColours::now().atlBlue), QStringLiteral("atl-flights"), chips));
    if (!rows.isEmpty())
        flow->addWidget(atlChip(QStringLiteral("timer"), QStringLiteral("Block ") + formatDuration(block) + QStringLiteral("  ·  Stick ") + formatDuration(flight),
                                cssColour(ScreenColours::now().atlBlue), QStringLiteral("atl-times"), chips));
    l->addWidget(chips);
    if (rows.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No flights recorded yet. They appear here from the Flight tab."), this);
        none->setObjectName(QStringLiteral("atl-no-flights"));
        none->setStyleSheet(QStringLiteral("color:%1;").arg(cssColour(ScreenColours::now().neutral)));
        l->addWidget(none);
    }
    for (int i = 0; i < rows.size(); ++i) l->addWidget(atlRow(rows[i], i, this));
}

AtlCrew::AtlCrew(Repo& repo, const FormContext& ctx, const QList<FieldDef>& fields, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("atl-crew"));
    // Ties each field key to its seat in the crew. The table only filters and maps: the entries
    // appear in the order of the fields passed in, and a field whose key is not here, such as
    // pic_sig, gets no entry of its own.
    static const QList<std::pair<QString, CrewRole>> seats{{QStringLiteral("pic"), CrewRole::commander}, {QStringLiteral("sic"), CrewRole::copilot},
                                                           {QStringLiteral("tcm"), CrewRole::tcm},       {QStringLiteral("doctor"), CrewRole::doctor},
                                                           {QStringLiteral("nurse"), CrewRole::nurse},   {QStringLiteral("ar"), CrewRole::alpineRescuer}};
    auto* flow = new FlowLayout(this, 12, 8);
    const auto activity = ctx.activity();
    for (const FieldDef& f : fields) {
        const auto seat = std::find_if(seats.begin(), seats.end(), [&](const auto& s) { return s.first == f.key; });
        if (seat == seats.end()) continue;
        const CrewRole role = seat->second;
        // The signature is matched by name, pic with pic_sig, and the first match wins. With no
        // such field the entry is built without a signature tile.
        std::optional<FieldDef> sig;
        for (const FieldDef& s : fields)
            if (!sig && s.key == f.key + QStringLiteral("_sig")) sig = s;
        const SyncRecord* person = atlPersonOf(repo, ctx, role);
        const QString value = formValueText(ctx.value(f.key));
        // A seat is left out only when it has no text, no person and no place in the activity's
        // crew. A doctor typed in for an activity without one therefore stays visible. Without an
        // activity no role counts as required here, whereas CrewTable then counts all of its
        // roles.
        if (value.isEmpty() && !person && !(activity && activity->crewRoles().contains(role))) continue;
        // An override counts as typed even if its text is empty, so the three states exclude each
        // other: typed, automatic, or neither. The dot's colour and its state property follow the
        // same two flags and must change together.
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
        // Avatar and dot share one grid cell, which lays the dot over the lower right corner. The
        // dot is created after the avatar, so it is stacked above it.
        fl->addWidget(new PersonAvatar(repo, person, 36, value, face), 0, 0);
        auto* dot = new QLabel(face);
        dot->setObjectName(QStringLiteral("atl-crew-dot"));
        dot->setFixedSize(11, 11);
        const ScreenColours& colours = ScreenColours::now();
        const QString colour = cssColour(typed ? colours.orange : automatic ? colours.green : colours.neutral);
        dot->setProperty("state", typed ? QStringLiteral("typed") : automatic ? QStringLiteral("automatic") : QStringLiteral("empty"));
        dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(colour));
        fl->addWidget(dot, 0, 0, Qt::AlignRight | Qt::AlignBottom);
        if (person) {
            const Person p(*person);
            face->setToolTip(QStringLiteral("Open ") + p.fullName());
            // The id is copied so that the tap does not depend on the record pointer still being
            // valid later.
            const QString id = person->id;
            connect(face, &TapArea::tapped, face, [face, &repo, id] { openPerson(face, repo, id); });
        } else {
            face->setToolTip(QStringLiteral("No profile"));
        }
        row->addWidget(face, 0, Qt::AlignTop);
        row->addWidget(atlCrewField(repo, ctx, f, f.label, value), 1);
        el->addLayout(row);
        if (sig && (person || !value.isEmpty())) el->addWidget(new SignatureTile(repo, ctx, *sig, false, entry));
        flow->addWidget(entry);
    }
}

CrewTable::CrewTable(Repo& repo, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("crew-table"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    static const QList<std::pair<CrewRole, QString>> roles{{CrewRole::commander, QStringLiteral("COMMANDER:")},
                                                           {CrewRole::copilot, QStringLiteral("CO-PILOT:")},
                                                           {CrewRole::tcm, QStringLiteral("HEMS TECHNICAL CREW:")},
                                                           {CrewRole::doctor, QStringLiteral("DOCTOR:")},
                                                           {CrewRole::nurse, QStringLiteral("NURSE:")},
                                                           {CrewRole::alpineRescuer, QStringLiteral("ALPIN RESCUER:")}};
    const auto activity = ctx.activity();
    const QList<CrewRole> needed = activity ? activity->crewRoles()
                                            : QList<CrewRole>{CrewRole::commander, CrewRole::copilot, CrewRole::tcm, CrewRole::doctor, CrewRole::nurse, CrewRole::alpineRescuer};
    const auto addRow = [&](const QString& label, const FieldDef& name, const FieldDef& weight, const std::optional<FieldDef>& sig, bool others) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("crew-row/") + label);
        auto* rl = new QVBoxLayout(row);
        rl->setContentsMargins(0, 4, 0, 4);
        const QString nameText = formValueText(ctx.value(name.key));
        const QString weightText = formValueText(ctx.value(weight.key));
        // Everything but the repo is captured by value, since the edit button may call this long
        // after the constructor's locals are gone. The parent is passed in because the same box
        // sits either in the row or in the bottom sheet.
        const auto fieldsBox = [&repo, ctx, name, weight, nameText, weightText, others](QWidget* parent) {
            auto* box = new QWidget(parent);
            auto* bl = new QHBoxLayout(box);
            bl->setContentsMargins(0, 0, 0, 0);
            bl->setSpacing(8);
            bl->addWidget(atlCrewField(repo, ctx, name, QStringLiteral("Name and surname"), nameText), 3);
            // Others hold several weights in one text, such as 80, 75, so that text is stored
            // unconverted; a single crew member's weight goes through crewWeightValue to become a
            // number.
            if (others) bl->addWidget(atlCrewField(repo, ctx, weight, QStringLiteral("Weights (kg, comma separated)"), weightText), 1);
            else bl->addWidget(atlCrewField(repo, ctx, weight, QStringLiteral("Weight"), weightText, crewWeightValue, QStringLiteral("kg")), 1);
            return box;
        };
        // Once a name or a signer is known, the row shows the signature tile and moves the inputs
        // behind the edit button. Before that the inputs stand open in the row, as do those of a
        // row without a signature field.
        if (sig && (ctx.signerOf(sig->key) || !nameText.isEmpty())) {
            auto* line = new QHBoxLayout;
            line->addWidget(new SignatureTile(repo, ctx, *sig, true, row), 1);
            auto* edit = new QToolButton(row);
            edit->setObjectName(QStringLiteral("crew-edit/") + label);
            edit->setIcon(materialIcon(QStringLiteral("edit")));
            edit->setToolTip(QStringLiteral("Edit ") + label + QStringLiteral(" name and weight") +
                             (weightText.isEmpty() ? QString() : QStringLiteral(" (") + weightText + QStringLiteral(" kg)")));
            connect(edit, &QToolButton::clicked, edit, [edit, label, fieldsBox] {
                auto* content = new QWidget;
                content->setObjectName(QStringLiteral("crew-edit-sheet"));
                auto* cl = new QVBoxLayout(content);
                auto* title = new QLabel(label, content);
                title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
                cl->addWidget(title);
                cl->addWidget(fieldsBox(content));
                // The sheet comes before the button because closing needs its pointer. Done only
                // closes: each input has its own write callback.
                auto* sheet = new BottomSheet(edit, content, BottomSheet::Options{});
                auto* done = new QPushButton(QStringLiteral("Done"), content);
                done->setObjectName(QStringLiteral("crew-edit-done"));
                connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
                cl->addWidget(done);
                // The sheet is a parameter and not a capture: the temporary lambda is destroyed at
                // the end of this statement, while the coroutine frame keeps its own copy of a
                // parameter across co_await.
                [](BottomSheet* s) -> QCoro::Task<> { co_await s->open(); }(sheet);
            });
            line->addWidget(edit);
            rl->addLayout(line);
        } else {
            auto* title = new QLabel(label, row);
            title->setStyleSheet(QStringLiteral("font-weight:600;"));
            rl->addWidget(title);
            rl->addWidget(fieldsBox(row));
        }
        l->addWidget(row);
    };
    for (const auto& [role, label] : roles) {
        // The briefing names its fields after the role's key.
        const QString roleKey = key(role);
        // For a role key k the fields are name.k, weight.k and the bare k for the signature. Name
        // and weight are both required for a row; the signature may be missing.
        const auto name = ctx.field(QStringLiteral("name.") + roleKey);
        const auto weight = ctx.field(QStringLiteral("weight.") + roleKey);
        if (!name || !weight) continue;
        if (!needed.contains(role) && formValueText(ctx.value(name->key)).isEmpty()) continue;
        addRow(label, *name, *weight, ctx.field(roleKey), false);
    }
    // Others belong to no role, so the row is not filtered by the activity and has no signature.
    const auto name = ctx.field(QStringLiteral("name.others"));
    const auto weight = ctx.field(QStringLiteral("weight.others"));
    if (name && weight) addRow(QStringLiteral("OTHERS:"), *name, *weight, std::nullopt, true);
}
