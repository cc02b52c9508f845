#pragma once

// A company's adaptations of a form type, kept in the record "formTemplate:" + form type id:
// new field labels, hidden fields, the order of a section's fields and new section titles.

#include "forms/form_type.h"
#include "model/record_lookup.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct FormOverrides {
    QHash<QString, QString> labels;
    QSet<QString> hidden;
    QHash<QString, QStringList> order;
    QHash<QString, QString> sectionTitles;

    static QString idFor(const QString& formTypeId);
    // The empty overrides without a record or for a deleted one.
    static FormOverrides of(const RecordLookup& lookup, const QString& formTypeId);
    // Wrong shapes are dropped element by element.
    static FormOverrides fromRecord(const SyncRecord& record);

    bool isEmpty() const { return labels.isEmpty() && hidden.isEmpty() && order.isEmpty() && sectionTitles.isEmpty(); }
    // The same sections in the same order with titles, field order, labels and hiding
    // applied; the given list itself when there is nothing to apply. Signature fields are
    // never hidden: a signature the form asks for cannot be switched off here.
    QList<SectionDef> apply(const QList<SectionDef>& sections) const;
    QList<FieldDef> arrange(const SectionDef& section) const;
};
