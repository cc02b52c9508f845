/*
 * Shows the patients of the alpine report as editable rows and writes each change back as one
 * complete list. The constructor reads the entries from the context and hands them to the rows,
 * whose callbacks keep their own copies. An edit, a removal or an added patient alters such a copy
 * and passes it to alpWrite, which stores it through writeFields. People who may not fill the
 * report see the same rows disabled, without the add and remove buttons.
 */
#include "ui/forms/alpine_patients_editor.h"

#include "forms/defs/alpine_report_form.h"
#include "model/json_members.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/forms/alpine_parts.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "util/json.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

// The list is stored as a single field value, so callers must pass all patients, not just the
// changed one. Without a "patients" field in the form it does nothing; an empty list goes out as
// null.
void alpWrite(Repo& repo, const FormContext& ctx, const QList<JsonObject>& list)
{
    const auto field = ctx.field(QStringLiteral("patients"));
    if (!field) return;
    JsonArray out;
    for (const JsonObject& e : list) out.push_back(e);
    writeFields(repo, ctx, {{field->recordKey(), list.isEmpty() ? Json() : Json(out)}});
}

// Turns a stored value, number or text, into the text that fills an input.
QString alpText(const JsonObject& e, const char* key) { return formValueText(JsonMembers::member(e, key)); }

// One patient: sex, age, weight and a short note, and removing the patient; every edit writes
// the whole list, changed at this patient.
QWidget* alpPatientRow(Repo& repo, const FormContext& ctx, const QList<JsonObject>& entries, int i, bool may, QWidget* parent)
{
    // Captures the list by value, so each call starts from the entries the row was built with and
    // the captured list stays unchanged. Blank input erases the key: a note of "  " leaves the
    // patient without "note". The index must be one of the list's positions.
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
    // Text that matches none of the three items gives -1, so the box shows its placeholder.
    sex->setCurrentIndex(sex->findText(alpText(e, "sex")));
    sex->setEnabled(may);
    // Reacts to a person's choice only; the setCurrentIndex above does not set off a write.
    QObject::connect(sex, &QComboBox::activated, sex, [edit, i, sex](int at) { edit(i, "sex", toJson(sex->itemText(at))); });
    flow->addWidget(sex);
    // Makes one input for one key. The read function turns the typed text into the value to store,
    // and a null from it makes edit drop the key. The inner callback outlives this function, hence
    // its copies.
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
    // "42" is stored as the integer 42; "42.5" is no whole number, gives null and so clears the
    // stored age.
    field(QStringLiteral("Age"), "age", 80, {}, KeyboardKind::number, [](const QString& t) -> Json {
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        return ok ? Json(n) : Json();
    });
    // Stored as a double, even for a whole number; text that does not parse clears the weight.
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
        // Works by position in the captured list. Removing the only patient leaves an empty list,
        // which alpWrite turns into null.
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
    // Checked once here and passed to each row, so the inputs, the remove buttons and the add
    // button follow the same answer.
    const bool may = AlpineParts::canFill(repo, ctx);
    // Copies: an edit never changes the store's values in place.
    const QList<JsonObject> entries = AlpineReportForm::patients(ctx);
    if (!may) l->addWidget(AlpineParts::lockedNote(QStringLiteral("the crew of this duty"), QStringLiteral("alpine-patients-locked"), this));
    if (entries.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No patient."), this);
        none->setObjectName(QStringLiteral("alpine-no-patient"));
        l->addWidget(none);
    }
    for (int i = 0; i < entries.size(); ++i) l->addWidget(alpPatientRow(repo, ctx, entries, i, may, this));
    if (may) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add patient"), this);
        add->setObjectName(QStringLiteral("alpine-add-patient"));
        // Appends an object without keys, so the new patient starts with no stored value for sex,
        // age, weight or note.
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
