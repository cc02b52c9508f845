/*
 * Builds a row for each crew role that applies, read from the form context, and a last one
 * labelled OTHERS. A role with a signer or a stored name gets a signature tile and an edit button
 * that opens name and weight in a bottom sheet; a role with neither shows the two inputs in the
 * row itself. The texts are read while the constructor runs and the table keeps no copy to
 * refresh, so a changed value shows once the table is built again. Role weights go through
 * crewWeightValue on their way to the record.
 */
#include "ui/forms/crew_table.h"

#include "model/number.h"
#include "services/repo.h"
#include "ui/forms/atl_parts.h"
#include "ui/forms/field_widget.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

Json crewWeightValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return nullptr;
    // A parsed weight is returned as a double even when it is whole, so "80" gives 80.0. The
    // number fields in field_widget.cpp differ here: they turn a whole result into an integer.
    if (const std::optional<Number> n = Numbers::parse(t)) return n->toDouble();
    // Not a number: kept as typed, so nothing the person wrote is lost.
    return toJson(t);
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
    // Without an activity nothing narrows the crew, so all six roles count as needed.
    const QList<CrewRole> needed = activity ? activity->crewRoles()
                                            : QList<CrewRole>{CrewRole::commander, CrewRole::copilot, CrewRole::tcm, CrewRole::doctor, CrewRole::nurse, CrewRole::alpineRescuer};
    const auto addRow = [&](const QString& label, const FieldDef& name, const FieldDef& weight, const std::optional<FieldDef>& sig, bool others) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("crew-row/") + label);
        auto* rl = new QVBoxLayout(row);
        rl->setContentsMargins(0, 4, 0, 4);
        const QString nameText = formValueText(ctx.value(name.key));
        const QString weightText = formValueText(ctx.value(weight.key));
        // Copies the context, the fields and the texts, because the edit sheet calls this long
        // after addRow has returned. The repo is held by reference and has to outlive the table.
        const auto fieldsBox = [&repo, ctx, name, weight, nameText, weightText, others](QWidget* parent) {
            auto* box = new QWidget(parent);
            auto* bl = new QHBoxLayout(box);
            bl->setContentsMargins(0, 0, 0, 0);
            bl->setSpacing(8);
            bl->addWidget(AtlParts::crewField(repo, ctx, name, QStringLiteral("Name and surname"), nameText), 3);
            // The others share one weight field that holds a list such as "80, 75", so it gets
            // neither the converter nor the kg unit of a single weight.
            if (others) bl->addWidget(AtlParts::crewField(repo, ctx, weight, QStringLiteral("Weights (kg, comma separated)"), weightText), 1);
            else bl->addWidget(AtlParts::crewField(repo, ctx, weight, QStringLiteral("Weight"), weightText, crewWeightValue, QStringLiteral("kg")), 1);
            return box;
        };
        // The tile needs a signature field plus a signer or a name. OTHERS passes no signature
        // field and so lands in the else branch with open inputs.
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
                auto* sheet = new BottomSheet(edit, content, BottomSheet::Options{});
                auto* done = new QPushButton(QStringLiteral("Done"), content);
                done->setObjectName(QStringLiteral("crew-edit-done"));
                connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
                cl->addWidget(done);
                // The sheet is passed as a parameter because parameters are copied into the
                // coroutine frame, while captures would die with this temporary lambda. Nothing
                // waits for the result.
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
        const auto name = ctx.field(QStringLiteral("name.") + roleKey);
        const auto weight = ctx.field(QStringLiteral("weight.") + roleKey);
        if (!name || !weight) continue;
        // A role the activity does not need still gets its row when a name is stored, so that an
        // entered nurse, say, does not drop out of sight when the activity changes.
        if (!needed.contains(role) && formValueText(ctx.value(name->key)).isEmpty()) continue;
        addRow(label, *name, *weight, ctx.field(roleKey), false);
    }
    const auto name = ctx.field(QStringLiteral("name.others"));
    const auto weight = ctx.field(QStringLiteral("weight.others"));
    if (name && weight) addRow(QStringLiteral("OTHERS:"), *name, *weight, std::nullopt, true);
}
