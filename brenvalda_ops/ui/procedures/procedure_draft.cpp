/*
 * Turns a procedure record into the editable texts of a form, and the texts back into field
 * changes. fresh and of fill the draft; point, params, rebuildPath, previewCatA and changes then
 * parse the texts anew on each call, so a text that doesn't parse stays on the form but counts as
 * missing. Building a path replaces the whole fix list in the draft and stores nothing; storing is
 * left to the caller, who takes what changes returns.
 */
#include "ui/procedures/procedure_draft.h"

#include "model/landing_site.h"
#include "model/record_lookup.h"
#include "model/sync_record.h"
#include "ui/widgets/dialogs.h"
#include "model/number.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace ProcedureText {

// Degrees and minutes are tried first, and what they don't match falls to the decimal pair. Blank
// text and text that fits neither both give none, so a caller that must tell them apart looks at
// the text itself.
std::optional<GeoPoint> parseCoordinates(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (const auto p = parseDegMin(t)) return p;
    // A comma can be the decimal mark or the separator, and backtracking settles it: "40,5,15,2"
    // gives 40,5 and 15,2, while "40,15" read as one latitude leaves no longitude and so gives 40
    // and 15.
    static const QRegularExpression pair(QStringLiteral("^(-?\\d{1,2}(?:[.,]\\d+)?)\\s*[,;\\s]\\s*(-?\\d{1,3}(?:[.,]\\d+)?)$"));
    const auto m = pair.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const std::optional<double> lat = Numbers::parseReal(m.captured(1));
    const std::optional<double> lon = Numbers::parseReal(m.captured(2));
    // The pattern limits the digits, not the degrees: a latitude of 95 or a longitude of 200
    // matches it and is turned away here.
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

QString num(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value)) return {};
    // Below 1e15 a whole double converts to long long without overflow.
    if (*value == std::trunc(*value) && std::fabs(*value) < 1e15) return QString::number(static_cast<long long>(*value));
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

QString fmt(const std::optional<GeoPoint>& point)
{
    if (!point) return {};
    return QString::number(point->lat, 'f', 5) + QStringLiteral(", ") + QString::number(point->lon, 'f', 5);
}

QStringList courseTexts(const QString& text)
{
    static const QRegularExpression split(QStringLiteral("[,/;]"));
    QStringList out;
    for (const QString& piece : text.split(split)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

std::optional<double> firstCourse(const QString& text)
{
    // A piece that isn't a number is passed over: "RWY, 265" gives 265, and "060, 265" gives 60.
    for (const QString& piece : courseTexts(text))
        if (const auto v = Numbers::parseReal(piece)) return v;
    return std::nullopt;
}

} // namespace ProcedureText

namespace {
using namespace ProcedureText;

Json procDraftNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(); }
Json procDraftText(const QString& t) { return toJson(t); }
} // namespace

ProcedureDraft ProcedureDraft::fresh(const RecordLookup* lookup, const QString& siteId)
{
    ProcedureDraft d;
    d.id = Procedure::newId();
    // The profile texts show the defaults while profile itself stays unset, so changes writes no
    // profile until a path has been built.
    const ProfileParams defaults;
    d.pInitial = num(defaults.initialDeg);
    d.pRate = num(defaults.finalRateFpm);
    d.pGs = num(defaults.finalGsKt);
    d.pIp = num(defaults.ipNm);
    d.pIaf = num(defaults.iafNm);
    if (!lookup || siteId.isEmpty()) return d;
    const SyncRecord* record = lookup->get(siteId);
    // An id that leads to no live landing site is dropped: siteId is set only below, so a new
    // draft doesn't start out pointing at a deleted record or one of another type.
    if (!record || record->type != LandingSite::recordType || record->isDeleted()) return d;
    const LandingSite site(*record);
    d.siteId = siteId;
    d.site = record->str(u"name").value_or(QString()).trimmed();
    d.ident = site.code();
    d.coords = fmt(site.point());
    d.elev = num(record->real(u"elevationFt"));
    return d;
}

ProcedureDraft ProcedureDraft::of(const Procedure& p)
{
    ProcedureDraft d;
    const SyncRecord& r = p.record();
    d.id = p.id();
    d.name = r.str(u"name").value_or(QString());
    d.kind = p.kind();
    d.ident = p.ident();
    d.site = r.str(u"siteName").value_or(QString());
    d.siteId = r.str(u"siteId").value_or(QString());
    d.coords = fmt(p.point());
    d.elev = num(p.elevationFt());
    d.tdp = num(p.tdpAglFt());
    d.courses = r.strings(u"courses").join(QStringLiteral(", "));
    const auto from = r.real(u"sectorFrom");
    d.secFrom = num(from);
    d.secTo = num(r.real(u"sectorTo"));
    // The radius is shown only with a sector start, and a sector stored without a radius shows 1.
    // changes applies the same two rules on the way back.
    d.secNm = from ? num(r.real(u"sectorNm").value_or(1)) : QString();
    d.heliType = r.str(u"heliTypeId").value_or(QString());
    d.profile = p.profile();
    const ProfileParams shown = d.profile.value_or(ProfileParams{});
    d.pInitial = num(shown.initialDeg);
    d.pRate = num(shown.finalRateFpm);
    d.pGs = num(shown.finalGsKt);
    d.pIp = num(shown.ipNm);
    d.pIaf = num(shown.iafNm);
    d.minima = r.str(u"minima").value_or(QString());
    d.missed = r.str(u"missedApproach").value_or(QString());
    d.notes = r.str(u"notes").value_or(QString());
    d.image = r.str(u"imageBlob").value_or(QString());
    d.fixes = p.fixes();
    d.unreadable = r.strings(u"unreadable");
    return d;
}

std::optional<GeoPoint> ProcedureDraft::centre() const
{
    if (const auto p = point()) return p;
    for (const ProcFix& f : fixes)
        if (f.lat && f.lon) return GeoPoint{*f.lat, *f.lon};
    return std::nullopt;
}

ProfileParams ProcedureDraft::params() const
{
    ProfileParams p;
    // A text that doesn't parse falls back to the default already in p, not to the value held in
    // profile.
    p.initialDeg = Numbers::parseReal(pInitial).value_or(p.initialDeg);
    p.finalRateFpm = Numbers::parseReal(pRate).value_or(p.finalRateFpm);
    p.finalGsKt = Numbers::parseReal(pGs).value_or(p.finalGsKt);
    p.ipNm = Numbers::parseReal(pIp).value_or(p.ipNm);
    p.iafNm = Numbers::parseReal(pIaf).value_or(p.iafNm);
    return p;
}

std::optional<QString> ProcedureDraft::rebuildPath()
{
    const auto position = point();
    const auto elevation = Numbers::parseReal(elev);
    const auto height = Numbers::parseReal(tdp);
    const auto course = firstCourse(courses);
    if (!position || !elevation || !height || !course
        || (kind != ProcedureKind::approach && kind != ProcedureKind::departure))
        return QStringLiteral("Needs an approach or departure with the position, elevation, TDP/LDP height and a course.");
    // Reached only with all inputs present, so a refusal leaves both profile and fixes as they
    // were.
    const ProfileParams p = params();
    profile = p;
    // The last argument is the height with the ground added: an elevation of 1200 and a TDP height
    // of 35 give 1235.
    fixes = kind == ProcedureKind::approach ? Interpreted::approach(*position, p, *course, *elevation, *elevation + *height)
                                            : Interpreted::departure(*position, p, *course, *elevation, *elevation + *height);
    return std::nullopt;
}

std::optional<QString> ProcedureDraft::previewCatA(const QString& typeKey, const CatAChoice& choice)
{
    const auto position = point();
    const auto course = firstCourse(courses);
    if (!choice.procedure || !position || !course)
        return QStringLiteral("Needs the position, a course and a landing procedure for ") + typeKey + u'.';
    // A height that comes with the choice goes before the typed one, and a missing elevation
    // counts as 0 instead of stopping the preview.
    fixes = CatAProfile::landing(*choice.procedure, *position, choice.ft ? choice.ft : Numbers::parseReal(tdp), params(), *course, Numbers::parseReal(elev).value_or(0));
    return std::nullopt;
}

std::optional<QString> ProcedureDraft::saveProblem() const
{
    if (name.trimmed().isEmpty() && ident.trimmed().isEmpty()) return QStringLiteral("Give the procedure a name");
    return std::nullopt;
}

FieldChanges ProcedureDraft::changes() const
{
    // The same fields are set on each call, profile apart, with null for a number that doesn't
    // parse, so two results can be compared field by field. Text that is no position clears lat
    // and lon together.
    const auto position = point();
    const auto from = Numbers::parseReal(secFrom);
    JsonArray courseList;
    for (const QString& c : courseTexts(courses)) courseList.push_back(toJson(c));
    JsonArray fixList;
    for (const ProcFix& f : fixes) fixList.push_back(f.toJson());
    JsonArray unreadableList;
    for (const QString& u : unreadable) unreadableList.push_back(toJson(u));
    FieldChanges c;
    c.set(QStringLiteral("name"), procDraftText(name.trimmed()));
    c.set(QStringLiteral("kind"), procDraftText(key(kind)));
    c.set(QStringLiteral("ident"), procDraftText(ident.trimmed().toUpper()));
    c.set(QStringLiteral("siteName"), procDraftText(site.trimmed()));
    c.set(QStringLiteral("siteId"), procDraftText(siteId));
    c.set(QStringLiteral("lat"), position ? Json(position->lat) : Json());
    c.set(QStringLiteral("lon"), position ? Json(position->lon) : Json());
    c.set(QStringLiteral("elevationFt"), procDraftNumber(Numbers::parseReal(elev)));
    c.set(QStringLiteral("courses"), Json(std::move(courseList)));
    c.set(QStringLiteral("tdpAglFt"), procDraftNumber(Numbers::parseReal(tdp)));
    c.set(QStringLiteral("minima"), procDraftText(minima.trimmed()));
    c.set(QStringLiteral("missedApproach"), procDraftText(missed.trimmed()));
    c.set(QStringLiteral("notes"), procDraftText(notes.trimmed()));
    c.set(QStringLiteral("imageBlob"), image.isEmpty() ? Json() : toJson(image));
    c.set(QStringLiteral("imageType"), image.isEmpty() ? Json() : Json("image/jpeg"));
    c.set(QStringLiteral("fixes"), Json(std::move(fixList)));
    c.set(QStringLiteral("unreadable"), Json(std::move(unreadableList)));
    c.set(QStringLiteral("heliTypeId"), procDraftText(heliType));
    c.set(QStringLiteral("sectorFrom"), procDraftNumber(from));
    c.set(QStringLiteral("sectorTo"), procDraftNumber(Numbers::parseReal(secTo)));
    c.set(QStringLiteral("sectorNm"), from ? Json(Numbers::parseReal(secNm).value_or(1)) : Json());
    // The numbers come from the texts, not from the profile member, so an angle typed after the
    // path was built is saved too.
    if (profile) c.set(QStringLiteral("profile"), params().toJson());
    return c;
}
