/*
 * Reads the adjustments stored for a form type and lays them over its declared sections: other
 * titles and labels, hidden fields and another field order. The record is turned into plain maps
 * first, then each section is copied, its fields are arranged, and labels and hiding are applied
 * last. The declared definitions stay unchanged, and without a live record they come back as they
 * are.
 */
#include "forms/form_overrides.h"

namespace {

QHash<QString, QString> overrideTexts(const JsonObject& map)
{
    QHash<QString, QString> out;
    // Blank texts are dropped, so an emptied label falls back to the declared one instead of
    // showing nothing.
    for (const auto& e : map)
        if (const auto t = jsonText(e.value()); t && !t->trimmed().isEmpty())
            out.insert(toQString(std::string_view(e.key())), t->trimmed());
    return out;
}

} // namespace

QString FormOverrides::idFor(const QString& formTypeId) { return QStringLiteral("formTemplate:") + formTypeId; }

FormOverrides FormOverrides::of(const RecordLookup& lookup, const QString& formTypeId)
{
    const SyncRecord* record = lookup.get(idFor(formTypeId));
    if (!record || record->isDeleted()) return {};
    return fromRecord(*record);
}

FormOverrides FormOverrides::fromRecord(const SyncRecord& record)
{
    FormOverrides o;
    o.labels = overrideTexts(record.map("labels"));
    o.sectionTitles = overrideTexts(record.map("sectionTitles"));
    for (const QString& key : record.strings("hidden")) o.hidden.insert(key);
    for (const auto& e : record.map("order")) {
        const auto* list = e.value().if_array();
        if (!list) continue;
        QStringList keys;
        for (const Json& k : *list)
            if (const auto t = jsonText(k)) keys.append(*t);
        o.order.insert(toQString(std::string_view(e.key())), keys);
    }
    return o;
}

QList<FieldDef> FormOverrides::arrange(const SectionDef& section) const
{
    // Declared order of the keys; a later field with the same key takes the earlier place.
    QStringList keys;
    QHash<QString, FieldDef> byKey;
    for (const FieldDef& f : section.fields) {
        if (!byKey.contains(f.key)) keys.append(f.key);
        byKey.insert(f.key, f);
    }
    QList<FieldDef> arranged;
    // Each key is taken out once placed, so a repeated key is placed once and an unknown one is
    // skipped. Fields a, b, c with the order c, x, c, a give c, a, and then b from the loop below.
    for (const QString& key : order.value(section.id)) {
        const auto it = byKey.find(key);
        if (it == byKey.end()) continue;
        arranged.append(*it);
        byKey.erase(it);
    }
    // Fields the stored order does not name follow in declared order, so a newly declared field
    // still appears.
    for (const QString& key : keys)
        if (const auto it = byKey.constFind(key); it != byKey.constEnd()) arranged.append(*it);

    for (FieldDef& f : arranged) {
        const auto label = labels.constFind(f.key);
        // A signature field cannot be hidden by an override, though its label can change. Labels
        // and hiding go by field key alone, so they reach that key in each section.
        const bool hide = hidden.contains(f.key) && f.kind != FieldKind::signature;
        if (label == labels.constEnd() && !hide) continue;
        f = f.copyWith(label == labels.constEnd() ? std::nullopt : std::optional<QString>(*label), hide);
    }
    return arranged;
}

QList<SectionDef> FormOverrides::apply(const QList<SectionDef>& sections) const
{
    if (isEmpty()) return sections;
    QList<SectionDef> out;
    out.reserve(sections.size());
    for (const SectionDef& s : sections) {
        SectionDef copy = s;
        // Titles and orders are found by section id; the sections themselves keep their declared
        // sequence.
        if (const auto t = sectionTitles.constFind(s.id); t != sectionTitles.constEnd()) copy.title = *t;
        copy.fields = arrange(s);
        out.append(std::move(copy));
    }
    return out;
}
