/*
 * Builds the tree of manual points and reads the stored records that belong to them. The point id
 * ties everything together: ManualFile::idFor turns it into a record id, manualInfo fetches that
 * record, and manualFile narrows the result to records with a file. manualsToSend walks the parts
 * and the points under them and asks each file for its approval state. The points under "om-c" are
 * computed from the store on each call, while the other parts use static tables.
 */
#include "comms/manuals.h"

#include "model/json_members.h"
#include "model/lookups.h"
#include "model/record_lookup.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The label is lower-cased for the id and kept as it is for display: part "om-b" with "AW109SP"
// gives the id "om-b.aw109sp", the label "AW109SP" and the part "om-b".
QList<ManualPoint> manualsFixedOf(const char* part, std::initializer_list<const char*> labels)
{
    QList<ManualPoint> out;
    const QString partId = QString::fromLatin1(part);
    for (const char* l : labels) {
        const QString label = QString::fromLatin1(l);
        out.push_back({partId + u'.' + label.toLower(), label, partId});
    }
    return out;
}

QList<ManualPoint> manualsActivityPoints(const RecordLookup& store)
{
    static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    QList<ManualPoint> out;
    for (const Base& base : Lookups::bases(store))
        for (const Activity& activity : Lookups::activities(store, {.baseId = base.id()})) {
            // The limit of 120 includes the prefix "om-c.", which leaves 115 characters for the
            // activity id. The pattern permits single dots and would also match "a..b", hence the
            // separate test for "..". An activity that fails a test gets no point at all.
            const QString id = QStringLiteral("om-c.") + activity.id();
            // The id names a stored file on the server: no path tricks.
            if (id.size() > 120 || !safeId.match(id).hasMatch() || id.contains(QStringLiteral(".."))) continue;
            // Trimming removes the joining space when the base or the activity has an empty name.
            out.push_back({id, (base.name() + u' ' + activity.name()).trimmed(), QStringLiteral("om-c")});
        }
    return out;
}

} // namespace

namespace ManualApprovals {

// These texts are the stored form that parse compares with, so after changing one, records holding
// the old text no longer parse.
QString key(ManualApproval value)
{
    switch (value) {
    case ManualApproval::notNeeded: return QStringLiteral("notNeeded");
    case ManualApproval::toSend: return QStringLiteral("toSend");
    case ManualApproval::sent: return QStringLiteral("sent");
    case ManualApproval::approved: return QStringLiteral("approved");
    case ManualApproval::rejected: return QStringLiteral("rejected");
    }
    return {};
}

QString label(ManualApproval value)
{
    switch (value) {
    case ManualApproval::notNeeded: return QStringLiteral("No approval needed");
    case ManualApproval::toSend: return QStringLiteral("To send to the authority");
    case ManualApproval::sent: return QStringLiteral("Sent to the authority");
    case ManualApproval::approved: return QStringLiteral("Approved by the authority");
    case ManualApproval::rejected: return QStringLiteral("Rejected by the authority");
    }
    return {};
}

std::optional<ManualApproval> parse(const Json& value)
{
    if (!value.is_string()) return std::nullopt;
    const QString text = toQString(value.as_string());
    // Comparing through key() keeps one set of texts for both directions. A new enumerator must be
    // added to this list as well, else its key is written but reads back as none. The match is
    // exact, so "Approved" is not "approved".
    for (const ManualApproval a : {ManualApproval::notNeeded, ManualApproval::toSend, ManualApproval::sent,
                                   ManualApproval::approved, ManualApproval::rejected})
        if (key(a) == text) return a;
    return std::nullopt;
}

} // namespace ManualApprovals

std::optional<ManualVersion> ManualVersion::fromJson(const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const JsonObject& map = value.as_object();
    const std::optional<int> version = JsonMembers::whole<int>(map, "version");
    if (!version) return std::nullopt;
    ManualVersion out;
    out.version = *version;
    // Without a usable name the struct's default "manual.pdf" stays.
    if (auto name = JsonMembers::nonEmpty(map, "fileName")) out.fileName = *name;
    out.revision = JsonMembers::nonEmpty(map, "revision");
    out.uploadedAt = JsonMembers::nonEmpty(map, "uploadedAt");
    out.uploadedBy = JsonMembers::nonEmpty(map, "uploadedBy");
    // An unknown approval text ends up as none, just like a missing member.
    if (const Json* a = map.if_contains("approval")) out.approval = ManualApprovals::parse(*a);
    return out;
}

JsonObject ManualVersion::toJson() const
{
    // The leading :: picks the free function for strings; a plain toJson would find this member,
    // which takes no argument. Optional values are written only when set, so none stays distinct
    // from an empty text.
    JsonObject out{{"version", version}, {"fileName", ::toJson(fileName)}};
    if (revision) out["revision"] = ::toJson(*revision);
    if (uploadedAt) out["uploadedAt"] = ::toJson(*uploadedAt);
    if (uploadedBy) out["uploadedBy"] = ::toJson(*uploadedBy);
    if (approval) out["approval"] = ::toJson(ManualApprovals::key(*approval));
    return out;
}

QString ManualFile::fileName() const { return record().str("fileName").value_or(QStringLiteral("manual.pdf")); }

// Reads the stored text and not fileName(), whose fallback "manual.pdf" would make a record
// without a name look as if it had a file.
bool ManualFile::hasFile() const { return !isDeleted() && !text("fileName").isEmpty(); }

bool ManualFile::needsApproval() const
{
    const Json& v = record()["needsApproval"];
    // Only a JSON true counts: the number 1 or the text "true" gives false.
    return v.is_bool() && v.as_bool();
}

// The flag outranks the stored key: a record with "approved" but without the flag reads as
// notNeeded. With the flag set, a stored "notNeeded" is still returned as it is.
ManualApproval ManualFile::approval() const
{
    if (!needsApproval()) return ManualApproval::notNeeded;
    return ManualApprovals::parse(record()["approval"]).value_or(ManualApproval::toSend);
}

QList<ManualVersion> ManualFile::history() const
{
    QList<ManualVersion> out;
    for (const Json& entry : record().list("history"))
        if (auto v = ManualVersion::fromJson(entry)) out.push_back(*v);
    // Versions 1, 3, 2 come out as 3, 2, 1; entries with the same version keep their stored order.
    std::stable_sort(out.begin(), out.end(), [](const ManualVersion& a, const ManualVersion& b) { return a.version > b.version; });
    return out;
}

namespace Manuals {

// The order here is also the order in which point() searches and manualsToSend lists.
const QList<ManualPoint>& parts()
{
    static const QList<ManualPoint> list{{"om-a", "OM-A", std::nullopt},
                                         {"om-b", "OM-B", std::nullopt},
                                         {"om-c", "OM-C", std::nullopt},
                                         {"om-d", "OM-D", std::nullopt}};
    return list;
}

// The ids are derived from these labels, so changing a label changes the point id, and with it the
// record id under which its manual is looked up.
const QList<std::pair<QString, QList<ManualPoint>>>& fixed()
{
    static const QList<std::pair<QString, QList<ManualPoint>>> table{
        {"om-a", manualsFixedOf("om-a", {"HHO", "HEMS", "EFB", "NCC", "NVIS", "SPO", "PBN", "NCO", "LVO", "FDM", "HOFO"})},
        {"om-b", manualsFixedOf("om-b", {"R44", "AW109SP", "AW169", "AW139", "Equipment"})},
        {"om-d", {}},
    };
    return table;
}

bool byName(const ManualPoint& a, const ManualPoint& b)
{
    const QString la = a.label.toLower();
    const QString lb = b.label.toLower();
    // The id decides between labels that differ only in case or not at all, such as two activities
    // with the same name, so their order does not depend on the store.
    return la != lb ? la < lb : a.id < b.id;
}

QList<ManualPoint> pointsOf(const QString& partId, const RecordLookup& store)
{
    QList<ManualPoint> out;
    if (partId == u"om-c") {
        out = manualsActivityPoints(store);
    } else {
        for (const auto& [id, points] : fixed())
            if (id == partId) out = points;
    }
    // For "om-b" this gives AW109SP, AW139, AW169, Equipment, R44 in place of the table order.
    std::stable_sort(out.begin(), out.end(), byName);
    return out;
}

// Each part is tested before its own points and the search ends at the first match. An id that
// matches nothing makes it build the points of all parts, including those from the activities.
std::optional<ManualPoint> point(const QString& pointId, const RecordLookup& store)
{
    for (const ManualPoint& part : parts()) {
        if (part.id == pointId) return part;
        for (const ManualPoint& p : pointsOf(part.id, store))
            if (p.id == pointId) return p;
    }
    return std::nullopt;
}

} // namespace Manuals

// There is no separate right for manuals: it follows the right to manage people.
bool ManualsOfPerson::canManageManuals(const Person& person) { return person.canManagePeople(); }

namespace ManualLookups {

std::optional<ManualFile> manualInfo(const RecordLookup& store, const QString& pointId)
{
    const SyncRecord* record = store.get(ManualFile::idFor(pointId));
    // The id alone does not decide: a record of another type under it counts as none, as does a
    // deleted one.
    if (!record || record->type != ManualFile::recordType || record->isDeleted()) return std::nullopt;
    return ManualFile(*record);
}

std::optional<ManualFile> manualFile(const RecordLookup& store, const QString& pointId)
{
    std::optional<ManualFile> info = manualInfo(store, pointId);
    if (!info || !info->hasFile()) return std::nullopt;
    return info;
}

QList<std::pair<ManualPoint, ManualFile>> manualsToSend(const RecordLookup& store)
{
    QList<std::pair<ManualPoint, ManualFile>> out;
    for (const ManualPoint& part : Manuals::parts()) {
        // The part itself comes before its points, because a manual can be stored for a whole part
        // too.
        QList<ManualPoint> points{part};
        points += Manuals::pointsOf(part.id, store);
        for (const ManualPoint& p : points) {
            const std::optional<ManualFile> file = manualFile(store, p.id);
            // approval() also gives toSend when the stored key is missing or unknown, so such a
            // file is listed and not passed over.
            if (file && file->needsApproval() && file->approval() == ManualApproval::toSend) out.push_back({p, *file});
        }
    }
    return out;
}

} // namespace ManualLookups
