#pragma once

// The procedure editor's form as plain values: the texts of its fields, the fix list, and
// what reading, path building and saving make of them.

#include "maintenance/cat_a.h"
#include "model/field_changes.h"
#include "model/procedures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;

namespace ProcedureText {
// Decimal pairs ("40,7375;15,0535") or degrees and minutes ("N40°44.25' E015°03.21'").
std::optional<GeoPoint> parseCoordinates(const QString& text);
// "" for none, 1500 for 1500.0, else the shortest decimal text.
QString num(const std::optional<double>& value);
// Both with exactly five decimals, joined by ", ".
QString fmt(const std::optional<GeoPoint>& point);
// Pieces split at ",", "/" and ";", trimmed, empty ones dropped.
QStringList courseTexts(const QString& text);
std::optional<double> firstCourse(const QString& text);
} // namespace ProcedureText

struct ProcedureDraft {
    QString id;
    QString name;
    ProcedureKind kind = ProcedureKind::approach;
    QString ident;
    QString site;
    QString siteId;
    QString coords;
    QString elev;
    QString tdp;
    QString courses;
    QString secFrom;
    QString secTo;
    QString secNm;
    QString heliType;
    std::optional<ProfileParams> profile;
    QString pInitial, pRate, pGs, pIp, pIaf;
    QString minima;
    QString missed;
    QString notes;
    QString image;
    QList<ProcFix> fixes;
    QStringList unreadable;

    // A new procedure gets a fresh id; one at a known landing site starts with its data.
    static ProcedureDraft fresh(const RecordLookup* lookup = nullptr, const QString& siteId = {});
    static ProcedureDraft of(const Procedure& procedure);

    std::optional<GeoPoint> point() const { return ProcedureText::parseCoordinates(coords); }
    std::optional<GeoPoint> centre() const;
    ProfileParams params() const;
    // The error message, or none when the fixes were replaced by the generated path.
    std::optional<QString> rebuildPath();
    // The fixes replaced by the Category A landing of the choice; the error message when the
    // choice has no procedure or the position or course is missing. The profile stays.
    std::optional<QString> previewCatA(const QString& typeKey, const CatAChoice& choice);
    // The error message when neither a name nor a code is given; else none.
    std::optional<QString> saveProblem() const;
    FieldChanges changes() const;
};
