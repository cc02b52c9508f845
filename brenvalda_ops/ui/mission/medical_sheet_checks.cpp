/*
 * Chooses a check for each field and monitoring column of a medical sheet, and uses the same
 * checks to strip a record for printing. A check returns the problem with a text, or nothing if it
 * can be stored; an empty Check means free text, so callers must test it before calling. Because
 * typing and printing share these rules, changing a limit here also changes what is left out of
 * the printed sheet.
 */
#include "ui/mission/medical_sheet_checks.h"

#include "flight/medical_sheet.h"
#include "medical/med_sheet_fields.h"
#include "model/json_members.h"
#include "ui/widgets/field_check.h"

namespace MedicalSheetChecks {

namespace {

Check numberCheck(const NumberRule& rule)
{
    // The rule is captured by copy, since the callers pass temporaries.
    return [rule](const QString& text) { return FieldCheck::numberProblem(text, rule); };
}

} // namespace

Check field(const MedField& field)
{
    // Decided by key before the kind is looked at, so this field gets the date check whatever its
    // kind.
    if (field.key == u"data") return FieldCheck::dateProblem;
    if (field.kind == MedKind::time) return FieldCheck::timeProblem;
    if (field.kind != MedKind::number) return {};
    if (field.key == u"eta") return numberCheck({.min = 0, .max = 130, .unit = QStringLiteral("years")});
    if (field.key == u"peso") return numberCheck({.min = 0.5, .max = 350, .unit = QStringLiteral("kg")});
    if (field.key == u"rtsRate") return numberCheck({.min = 0, .max = 99, .unit = QStringLiteral("/min")});
    if (field.key == u"rtsSystolic") return numberCheck({.min = 0, .max = 300, .unit = QStringLiteral("mmHg")});
    // Number fields without limits of their own still get a wide range.
    return numberCheck({.min = 0, .max = 1e6});
}

Check column(const QString& column)
{
    if (column == u"t") return FieldCheck::timeProblem;
    if (column == u"fc") return numberCheck({.min = 0, .max = 300, .unit = QStringLiteral("/min")});
    if (column == u"fr") return numberCheck({.min = 0, .max = 99, .unit = QStringLiteral("/min")});
    if (column == u"spo2") return numberCheck({.min = 0, .max = 100, .unit = QStringLiteral("%")});
    // A reading of 2 or 16 is refused here, although either would pass as a plain number.
    if (column == u"gcs") return numberCheck({.min = 3, .max = 15, .whole = true});
    if (column == u"rts") return numberCheck({.min = 0, .max = 12, .whole = true});
    return {};
}

const QHash<QString, std::pair<QString, Check>>& sheetFields()
{
    // Built once, on first use, and shared afterwards. Free-text fields are left out, so every
    // stored Check can be called without testing it; if two sections use the same key, the later
    // one replaces the earlier.
    static const QHash<QString, std::pair<QString, Check>> checks = [] {
        QHash<QString, std::pair<QString, Check>> out;
        for (const MedSection& section : MedTable::sections())
            for (const MedField& f : section.fields)
                if (Check check = field(f)) out.insert(f.key, {f.label, check});
        return out;
    }();
    return checks;
}

bool rowUnusable(const JsonObject& row)
{
    // The first bad cell settles it; columns without a check cannot make a row unusable.
    for (const auto& [key, label] : MedTable::monitoringColumns())
        if (const Check check = column(key); check && check(JsonMembers::text(row, key.toStdString()))) return true;
    return false;
}

SyncRecord printable(const SyncRecord& record)
{
    // Removals go to a copy while the checks read the original, so the caller's record stays as it
    // was.
    SyncRecord out = record.copy();
    const QHash<QString, std::pair<QString, Check>>& checks = sheetFields();
    for (auto it = checks.begin(); it != checks.end(); ++it)
        if (it.value().second(MedicalSheet(record).text(it.key()))) out.removeField(it.key());
    // A monitoring value that is missing or not an array is passed on as copied.
    if (const FieldValue* rows = record.field(u"monitoring"); rows && rows->v.is_array()) {
        JsonArray kept;
        for (const Json& row : rows->v.as_array()) {
            if (!row.is_object()) continue;
            // Only the bad cells go, not the row: with t "10:20" and spo2 "140" the time stays and
            // the reading, above 100, is dropped. Entries that are not objects were skipped above.
            JsonObject cleaned = row.as_object();
            for (const auto& [key, label] : MedTable::monitoringColumns())
                if (const Check check = column(key); check && check(JsonMembers::text(cleaned, key.toStdString())))
                    cleaned.erase(key.toStdString());
            kept.push_back(cleaned);
        }
        // Starts from the existing field value so that only its content is replaced.
        FieldValue value = *rows;
        value.v = Json(std::move(kept));
        out.setField(QStringLiteral("monitoring"), std::move(value));
    }
    return out;
}

} // namespace MedicalSheetChecks
