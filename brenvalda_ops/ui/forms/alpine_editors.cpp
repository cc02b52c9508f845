/*
 * Builds the widgets of the alpine report form: the report text, the hoist cycles and the
 * patients. Each editor takes its values from a FormContext when it is made; text and patient
 * edits go through the form writers to the Repo, while the hoist cycles are only shown. One
 * permission check decides whether the text and patient inputs are enabled or a locked note
 * appears above them. The Repo is kept by reference in the editors' callbacks and must outlive
 * them.
 */
#include "ui/forms/alpine_editors.h"

#include "flight/hoist.h"
#include "forms/defs/alpine_report_form.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "forms/form_catalog.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/form_writers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"
#include "util/json.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Looks up the signed-in user's record by id and puts it to the report rules together with the
// duty; without a record the answer is no.
bool alpCanFill(Repo& repo, const FormContext& ctx)
{
    const auto me = Lookups::person(repo, repo.userId());
    return me && AlpineReportRules::canFill(*me, ctx.duty());
}

// The who text lands in the middle of a sentence, so it is passed with its article, as in "the
// Alpine rescuer". The label's object name is the given name plus "-text".
QWidget* alpLockedNote(const QString& who, const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(QStringLiteral("lock"), 16, {}, w));
    auto* t = new QLabel(QStringLiteral("Only ") + who + QStringLiteral(" can change this."), w);
    t->setObjectName(name + QStringLiteral("-text"));
    t->setStyleSheet(QStringLiteral("font-size:12pt;"));
    l->addWidget(t, 1);
    return w;
}

// Replaces the whole "patients" value under the field's record key. A form without that field
// writes nothing, and an empty list is written as null, not as an empty array.
void alpWrite(Repo& repo, const FormContext& ctx, const QList<JsonObject>& list)
{
    const auto field = ctx.field(QStringLiteral("patients"));
    if (!field) return;
    JsonArray out;
    for (const JsonObject& e : list) out.push_back(e);
    writeFields(repo, ctx, {{field->recordKey(), list.isEmpty() ? Json() : Json(out)}});
}

QString alpText(const JsonObject& e, const char* key) { return formValueText(JsonMembers::member(e, key)); }

} // namespace

// Without a map from the caller the counter lives in the editor itself and starts at 0 with each
// new one. Only the address of a passed map is kept, so that map must outlive the editor.
AlpineTextEditor::AlpineTextEditor(Repo& repo, const FormContext& ctx, QVariantMap* state, QWidget* parent)
    : QWidget(parent), repo_(repo), ctx_(ctx), state_(state ? state : &ownState_)
{
    setObjectName(QStringLiteral("alpine-text"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    build();
}

// Runs from the constructor, once the outer layout exists, and again after "No report"; it reads
// only ctx_ and the state map.
void AlpineTextEditor::build()
{
    // A rebuild starts in the click of a button that belongs to the old content. Deleting that
    // content here would destroy the button during its own signal, so deleteLater waits for the
    // event loop, and hide keeps old and new from showing together meanwhile.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    const bool may = alpCanFill(repo_, ctx_);
    if (!may) {
        l->addWidget(alpLockedNote(QStringLiteral("the Alpine rescuer"), QStringLiteral("alpine-text-locked"), content_));
    } else {
        auto* none = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("No report"), content_);
        none->setObjectName(QStringLiteral("alpine-no-report"));
        // The order matters: write, read the context again, then build. Building from the earlier
        // context would put the old text back into the field. If no new context comes back, the
        // old one stays and the content is still rebuilt.
        connect(none, &QPushButton::clicked, this, [this] {
            writeNoReport(repo_, ctx_);
            state_->insert(QStringLiteral("counter"), state_->value(QStringLiteral("counter")).toInt() + 1);
            // The text field is made afresh with the stored text.
            if (auto now = formContext(ctx_.lookup(), ctx_.formId(), ctx_.now())) ctx_ = *now;
            build();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(none);
        row->addStretch();
        l->addLayout(row);
    }
    AutoFieldOptions o;
    o.label = QStringLiteral("What happened");
    o.hint = QStringLiteral("A few lines: what was done today, with or without a flight");
    o.lines = 6;
    o.enabled = may;
    o.inputAt = storeInputAt(repo_);
    // The field's callback gets the Repo itself and its own copy of the context, not the editor.
    // Capturing the local reference is valid after build returns, because it stands for the Repo
    // and not for a local object.
    Repo& repo = repo_;
    const FormContext ctx = ctx_;
    auto* field = new AutoField(ctx_.text(QStringLiteral("report")), [&repo, ctx](const QString& text) { writeReportText(repo, ctx, text); }, o, content_);
    // The counter ends the object name: with a counter of 0 the field is ".../report/0", and after
    // one "No report" the new field is ".../report/1".
    field->setObjectName(ctx_.formId() + QStringLiteral("/report/") + QString::number(state_->value(QStringLiteral("counter")).toInt()));
    l->addWidget(field);
}

AlpineHoistEditor::AlpineHoistEditor(Repo& repo, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alpine-hoists"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // No duty gives an empty list and so the same hint as a duty without cycles. The loop below
    // dereferences the duty and relies on running only when there is one.
    const QList<HoistCycle> cycles = ctx.duty() ? HoistCycles::of(*ctx.duty()) : QList<HoistCycle>{};
    if (cycles.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No hoist cycle yet. Add them in the Mission tab with \"Add hoist cycle\"."), this);
        none->setObjectName(QStringLiteral("alpine-no-cycles"));
        none->setWordWrap(true);
        l->addWidget(none);
    }
    for (int i = 0; i < cycles.size(); ++i) {
        const HoistCycle& c = cycles[i];
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("alpine-cycle-") + c.key);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 2, 0, 2);
        auto* badge = new QLabel(QString::number(i + 1), row);
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        // Radius 14 on a 28 by 28 label gives a circle; 60 / 255 is an opacity of about 0.24.
        badge->setStyleSheet(QStringLiteral("border-radius:14px;background:%1;").arg(cssColour(withOpacity(ScreenColours::now().neutral, 60 / 255.0))));
        rl->addWidget(badge);
        auto* texts = new QVBoxLayout;
        QString who = HoistCycles::whoLabel(repo, *ctx.duty(), c.who);
        if (who.isEmpty()) who = QStringLiteral("Who? (not said yet)");
        auto* title = new QLabel(who, row);
        title->setObjectName(QStringLiteral("alpine-cycle-title"));
        texts->addWidget(title);
        auto* sub = new QLabel((c.down ? QStringLiteral("Descent") : QStringLiteral("Ascent")) + QStringLiteral(" · ") + hhmm(toLocal(c.at)), row);
        sub->setObjectName(QStringLiteral("alpine-cycle-subtitle"));
        sub->setProperty("muted", true);
        texts->addWidget(sub);
        rl->addLayout(texts, 1);
        rl->addWidget(new IconLabel(c.down ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), 20, {}, row));
        l->addWidget(row);
    }
    auto* foot = new QLabel(QStringLiteral("Filled from the Mission tab; the order is the order of the cycles there."), this);
    foot->setStyleSheet(QStringLiteral("font-size:11px;"));
    foot->setWordWrap(true);
    l->addWidget(foot);
}

namespace {

// One patient: sex, age, weight and a short note, and removing the patient; every edit writes
// the whole list, changed at this patient.
QWidget* alpPatientRow(Repo& repo, const FormContext& ctx, const QList<JsonObject>& entries, int i, bool may, QWidget* parent)
{
    // Changes one key of one patient in a copy of the list as it stood when the row was built,
    // then writes the full list. A null or a text of spaces alone removes the key instead of
    // storing a blank: clearing the note of {"age": 40, "note": "x"} leaves {"age": 40}.
    const auto edit = [&repo, ctx, entries](int at, const char* key, const Json& value) {
        QList<JsonObject> list = entries;
        const bool blank = value.is_null() || (value.is_string() && toQString(value.get_string()).trimmed().isEmpty());
        if (blank) list[at].erase(key);
        else list[at][key] = value;
        alpWrite(repo, ctx, list);
    };
    const JsonObject& e = entries[i];
    auto* row = new QWidget(parent);
    row->setObjectName(ctx.formId() + QStringLiteral("/patient/") + QString::number(i));
    auto* flow = new FlowLayout(row, 8, 8);
    auto* title = new QLabel(QStringLiteral("Patient ") + QString::number(i + 1), row);
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    flow->addWidget(title);
    auto* sex = new QComboBox(row);
    sex->setObjectName(QStringLiteral("alpine-sex"));
    sex->setFixedWidth(140);
    sex->setPlaceholderText(QStringLiteral("Sex"));
    for (const char* s : {"Female", "Male", "Unknown"}) sex->addItem(QString::fromLatin1(s));
    // A missing or unlisted value gives index -1, which leaves nothing selected and shows the
    // placeholder.
    sex->setCurrentIndex(sex->findText(alpText(e, "sex")));
    sex->setEnabled(may);
    // The activated signal comes from a person's choice, not from setCurrentIndex, so filling the
    // row writes nothing.
    QObject::connect(sex, &QComboBox::activated, sex, [edit, i, sex](int at) { edit(i, "sex", toJson(sex->itemText(at))); });
    flow->addWidget(sex);
    // Captures by reference because it is called only while this function runs. The callback
    // handed to AutoField lives longer and therefore copies what it needs; key may stay a bare
    // pointer, since it points to a string literal.
    const auto field = [&](const QString& label, const char* key, int width, const QString& unit, KeyboardKind keyboard,
                           std::function<Json(const QString&)> read) {
        AutoFieldOptions o;
        o.label = label;
        o.dense = true;
        o.unit = unit;
        o.keyboard = keyboard;
        o.enabled = may;
        o.inputAt = storeInputAt(repo);
        auto* f = new AutoField(alpText(e, key), [edit, i, key, read](const QString& t) { edit(i, key, read(t)); }, o, row);
        f->setObjectName(QStringLiteral("alpine-") + QString::fromLatin1(key));
        f->setFixedWidth(width);
        flow->addWidget(f);
    };
    // Takes whole numbers only: " 42 " is stored as 42, while "4x" or an empty text gives null,
    // and edit then removes the age.
    field(QStringLiteral("Age"), "age", 80, {}, KeyboardKind::number, [](const QString& t) -> Json {
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        return ok ? Json(n) : Json();
    });
    field(QStringLiteral("Weight"), "weight", 100, QStringLiteral("kg"), KeyboardKind::decimal, [](const QString& t) -> Json {
        const std::optional<Number> typed = Numbers::parse(t);
        return typed ? Json(typed->toDouble()) : Json();
    });
    field(QStringLiteral("Short note (no name)"), "note", 260, {}, KeyboardKind::text, [](const QString& t) -> Json { return toJson(t); });
    if (may) {
        auto* del = new QToolButton(row);
        del->setObjectName(QStringLiteral("alpine-remove"));
        del->setIcon(materialIcon(QStringLiteral("delete")));
        del->setToolTip(QStringLiteral("Remove patient ") + QString::number(i + 1));
        // Patients have no id of their own, only their position: removing index 1 of three moves
        // the third to index 1, titled "Patient 2" once rows are built from that list.
        QObject::connect(del, &QToolButton::clicked, del, [&repo, ctx, entries, i] {
            QList<JsonObject> list = entries;
            list.removeAt(i);
            alpWrite(repo, ctx, list);
        });
        flow->addWidget(del);
    }
    return row;
}

} // namespace

AlpinePatientsEditor::AlpinePatientsEditor(Repo& repo, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alpine-patients"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    const bool may = alpCanFill(repo, ctx);
    // Copies: an edit never changes the store's values in place.
    const QList<JsonObject> entries = AlpineReportForm::patients(ctx);
    if (!may) l->addWidget(alpLockedNote(QStringLiteral("the crew of this duty"), QStringLiteral("alpine-patients-locked"), this));
    if (entries.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No patient."), this);
        none->setObjectName(QStringLiteral("alpine-no-patient"));
        l->addWidget(none);
    }
    for (int i = 0; i < entries.size(); ++i) l->addWidget(alpPatientRow(repo, ctx, entries, i, may, this));
    if (may) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add patient"), this);
        add->setObjectName(QStringLiteral("alpine-add-patient"));
        // A new patient is an empty object at the end of the list; its keys are added by later
        // edits.
        connect(add, &QPushButton::clicked, add, [&repo, ctx, entries] {
            QList<JsonObject> list = entries;
            list.append(JsonObject{});
            alpWrite(repo, ctx, list);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(add);
        row->addStretch();
        l->addLayout(row);
    }
}
