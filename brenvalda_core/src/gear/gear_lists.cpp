/*
 * Turns gear types and items into the texts, tones and icons of lists, and edits the field list of
 * a type. The row builders take their findings from GearRules and let a flag outrank the item's
 * status. The field editors work on copies, and an index outside the list gives the list back
 * unchanged, so the caller has to store the result. Starting values for new types and items come
 * out as FieldChanges, also without writing to the store.
 */
#include "gear/gear_lists.h"

#include "model/lookups.h"
#include "model/number.h"
#include "model/record_lookup.h"
#include "util/counted.h"
#include "util/dates.h"

#include <cmath>

namespace GearLists {

namespace {

struct GearListsIconRow {
    QStringList keys;
    const char* icon;
};

// Row order matters, because gearTypeIcon stops at the first key found anywhere in the name: "Life
// vest" hits "LIFE VEST" before the shorter "VEST" in the last row. Keys must be upper case, since
// the name is upper-cased before the search.
const QList<GearListsIconRow>& gearListsIconTable()
{
    static const QList<GearListsIconRow> rows{
        {{"NIGHT VISION", "NVIS", "NVG", "GOGGLE", "VISORE"}, "visibility"},
        {{"HOIST", "WINCH", "VERRICELLO", "CABLE"}, "vertical_align_bottom"},
        {{"CARGO HOOK", "HOOK", "GANCIO", "LONG LINE", "SLING"}, "phishing"},
        {{"HARNESS", "IMBRAG", "ROPE", "CORDA", "CARABIN", "RAPPEL", "FAST ROPE"}, "link"},
        {{"HELMET", "CASCO", "CASCHI"}, "sports_motorsports"},
        {{"HEADSET", "CUFFIE", "EARPLUG", "INTERCOM"}, "headset_mic"},
        {{"RADIO", "LOCATOR", "PLB", "BEACON", "TRANSPONDER", "SATELLITE"}, "cell_tower"},
        {{"LIFE JACKET", "LIFEJACKET", "LIFE VEST", "GIUBBOTT", "SALVAGENTE", "FLOTATION"}, "safety_divider"},
        {{"LIFE RAFT", "LIFERAFT", "RAFT", "ZATTER", "DINGHY"}, "support"},
        {{"SURVIVAL", "IMMERSION", "SUIT", "TUTA", "DRY SUIT"}, "accessibility_new"},
        {{"FIRE", "EXTINGUISH", "ESTINTOR"}, "fire_extinguisher"},
        {{"FLARE", "SMOKE", "STROBE", "SIGNAL", "FUMOGEN"}, "flare"},
        {{"TORCH", "FLASHLIGHT", "TORCIA", "LAMP"}, "flashlight_on"},
        {{"DEFIB", "AED", "MONITOR", "ECG"}, "monitor_heart"},
        {{"OXYGEN", "OSSIGEN"}, "air"},
        {{"FIRST AID", "MEDICAL", "MEDIC", "KIT", "SANITAR", "HEMS"}, "medical_services"},
        {{"STRETCHER", "BARELLA", "LITTER", "SPINE"}, "airline_seat_flat"},
        {{"INCUBATOR", "INCUBATRICE"}, "child_friendly"},
        {{"FLOAT", "GALLEGGIANT"}, "waves"},
        {{"BEAR PAW", "BEARPAW", "SKID"}, "pets"},
        {{"TABLET", "IPAD", "EFB", "GPS", "NAVIGAT", "PHONE"}, "tablet_android"},
        {{"CAMERA", "GIMBAL", "THERMAL", "FLIR"}, "videocam"},
        {{"BATTERY", "BATTER", "CHARGER", "GENERATOR", "GPU"}, "battery_charging_full"},
        {{"FUEL", "CARBURANT", "DRUM", "FUSTO"}, "local_gas_station"},
        {{"TOOL", "WRENCH", "ATTREZZ", "CHIAV"}, "build"},
        {{"CHOCK", "TIE DOWN", "COVER", "COPERT", "BLADE"}, "shield"},
        {{"WIND", "ANEMOM", "WINDSOCK", "MANICA"}, "air"},
        {{"MANUAL", "CHART", "BOOK", "LIBRO", "DOCUMENT"}, "menu_book"},
        {{"GLOVE", "GUANT", "BOOT", "SCARP", "CLOTH", "VEST", "FLIGHT SUIT"}, "checkroom"},
    };
    return rows;
}

bool gearListsUnique(GearFieldKind kind)
{
    return kind == GearFieldKind::itemNumber || kind == GearFieldKind::position || kind == GearFieldKind::status;
}

} // namespace

QString gearTypeIcon(const QString& typeName)
{
    const QString upper = typeName.toUpper();
    for (const GearListsIconRow& row : gearListsIconTable())
        for (const QString& key : row.keys)
            if (upper.contains(key)) return QString::fromLatin1(row.icon);
    return QStringLiteral("inventory_2");
}

QString gearPlace(const RecordLookup& lookup, const std::optional<GearPosition>& position)
{
    if (!position) return QStringLiteral("No position");
    // A base id outranks coordinates, even when the base is not found.
    if (position->baseId) {
        const auto base = Lookups::base(lookup, position->baseId);
        return base ? base->name() : QStringLiteral("Unknown base");
    }
    if (!position->point) return QStringLiteral("No position");
    // Five decimals, so 45.1234567 shows as 45.12346.
    return QString::number(position->point->lat, 'f', 5) + QStringLiteral(", ") + QString::number(position->point->lon, 'f', 5);
}

QString typeLine(const RecordLookup& lookup, const GearType& type, const QString& today)
{
    const QList<GearItem> items = GearLookups::gearItems(lookup, type.id());
    int check = 0;
    // has_value() adds 0 or 1, so an item with several flags counts once.
    for (const GearItem& i : items) check += GearRules::worst(type, i, today).has_value();
    QString line = counted(items.size(), QStringLiteral("item"));
    if (check > 0) line += QStringLiteral(" · ") + QString::number(check) + QStringLiteral(" to check");
    return line;
}

GearTone toneOf(GearSeverity severity) { return severity == GearSeverity::alert ? GearTone::alert : GearTone::caution; }

GearTone toneOf(std::optional<GearStatus> status)
{
    if (!status) return GearTone::neutral;
    switch (*status) {
    case GearStatus::ok: return GearTone::ok;
    case GearStatus::defective: return GearTone::alert;
    case GearStatus::dueRevision: return GearTone::caution;
    }
    return GearTone::neutral;
}

GearItemRow itemRow(const RecordLookup& lookup, const GearType& type, const GearItem& item, const QString& today)
{
    GearItemRow row;
    const QList<GearFlag> flags = GearRules::flags(type, item, today);
    const auto status = item.status(type);
    // The first flag decides both dot and tag, so the order in which GearRules::flags returns them
    // matters; the status shows only when there are no flags.
    row.dot = flags.isEmpty() ? toneOf(status) : toneOf(flags.first().severity);
    row.title = item.label(type);
    QStringList parts;
    if (type.field(GearFieldKind::position)) parts << gearPlace(lookup, item.position(type));
    if (const auto expiry = type.field(GearFieldKind::expiry)) {
        const QString text = item.text(expiry->id);
        if (!text.isEmpty()) parts << expiry->label + u' ' + formDate(text);
    }
    row.subtitle = parts.join(QStringLiteral(" · "));
    if (!flags.isEmpty()) {
        const QString text = flags.first().text;
        // The tag keeps just the part after the last ": ", so "Hook: Expiry: 3 days" becomes "3
        // days"; the 2 steps over the colon and the space. Text without that mark is used whole.
        const int colon = text.lastIndexOf(QStringLiteral(": "));
        row.tag = colon >= 0 ? text.mid(colon + 2) : text;
        row.tagTone = toneOf(flags.first().severity);
    } else if (status) {
        row.tag = label(*status);
        row.tagTone = toneOf(status);
    }
    return row;
}

// Gives the full text of each flag, unlike the shortened tag of itemRow, and ends with the place
// whatever fields the type has.
QString attentionSubtitle(const RecordLookup& lookup, const GearLookups::GearAttention& entry)
{
    QStringList parts;
    for (const GearFlag& f : entry.flags) parts << f.text;
    parts << gearPlace(lookup, entry.item.position(entry.type));
    return parts.join(QStringLiteral(" · "));
}

// The field at index keeps its own kind on offer, while a unique kind used by another field is
// held back. With item number, status and notes, index 2 loses item number and status, index 1
// only item number. An index outside the list, such as -1, loses each unique kind already used.
QList<GearFieldKind> offeredKinds(const QList<GearField>& fields, int index)
{
    QList<GearFieldKind> out;
    for (GearFieldKind kind : allGearFieldKinds) {
        bool taken = false;
        if (gearListsUnique(kind))
            for (int i = 0; i < fields.size(); ++i) taken |= i != index && fields[i].kind == kind;
        if (!taken || (index >= 0 && index < fields.size() && fields[index].kind == kind)) out << kind;
    }
    return out;
}

QList<GearField> addField(const QList<GearField>& fields)
{
    QList<GearField> out = fields;
    GearField f;
    f.id = GearType::newFieldId(fields);
    f.label = QStringLiteral("New field");
    out << f;
    return out;
}

QList<GearField> replaceField(const QList<GearField>& fields, int index, const GearField& field)
{
    QList<GearField> out = fields;
    if (index < 0 || index >= out.size()) return out;
    GearField f = field;
    // The old id is kept because item values are stored under a key made from the field id; a new
    // id would cut them off from their field.
    f.id = out[index].id;
    out[index] = f;
    return out;
}

QList<GearField> moveField(const QList<GearField>& fields, int index, int by)
{
    QList<GearField> out = fields;
    const int to = index + by;
    // A move past either end changes nothing: with three fields, index 2 moved by 1 would land on
    // 3, which is outside.
    if (index < 0 || index >= out.size() || to < 0 || to >= out.size()) return out;
    out.move(index, to);
    return out;
}

QList<GearField> removeField(const QList<GearField>& fields, int index)
{
    QList<GearField> out = fields;
    if (index >= 0 && index < out.size()) out.removeAt(index);
    return out;
}

GearField withLabel(const GearField& field, const QString& text)
{
    GearField f = field;
    // Blank text keeps the old label, so a field is not left nameless by this edit.
    if (!text.trimmed().isEmpty()) f.label = text.trimmed();
    return f;
}

// One option per line, trimmed, blank lines dropped: "A", "" and " B " give A and B. Unlike in
// withLabel, blank text is not ignored but empties the list.
GearField withOptions(const GearField& field, const QString& text)
{
    GearField f = field;
    f.options.clear();
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty()) f.options << line.trimmed();
    return f;
}

GearField withWarnDays(const GearField& field, const QString& text)
{
    GearField f = field;
    bool ok = false;
    // Text that is not a whole number, or does not fit an int, leaves warnDays as it was.
    const int days = text.trimmed().toInt(&ok);
    if (ok) f.warnDays = days;
    return f;
}

// The ids can be fixed because a new type has no other fields to clash with; addField asks
// newFieldId for later ones.
FieldChanges newTypeFields(int order)
{
    const auto field = [](const char* id, const char* label, GearFieldKind kind) {
        GearField f;
        f.id = QString::fromLatin1(id);
        f.label = QString::fromLatin1(label);
        f.kind = kind;
        return f;
    };
    FieldChanges c = GearType::fieldsJson({field("itemNo", "Item number", GearFieldKind::itemNumber),
                                           field("status", "Status", GearFieldKind::status),
                                           field("notes", "Notes", GearFieldKind::notes)});
    c.set(QStringLiteral("name"), QStringLiteral("New gear type"));
    c.set(QStringLiteral("order"), Json(order));
    return c;
}

FieldChanges newItemFields(const RecordLookup& lookup, const QString& typeId)
{
    FieldChanges c = GearLookups::newGearFields(lookup, typeId);
    // With an unknown type or one without a status field, the fields from newGearFields are
    // returned alone.
    if (const auto type = GearLookups::gearType(lookup, typeId))
        if (const auto status = type->field(GearFieldKind::status)) c.set(GearItem::valueKey(status->id), QStringLiteral("ok"));
    return c;
}

// A null Json stands for no value: blank text gives it, and so does a number that does not parse,
// so such input is not kept as text. "12" becomes an integer for an item number and a double for a
// number field.
Json valueOf(GearFieldKind kind, const QString& text)
{
    const QString t = text.trimmed();
    if (kind == GearFieldKind::number || kind == GearFieldKind::itemNumber) {
        const std::optional<Number> n = Numbers::parse(t);
        if (!n) return Json();
        if (kind == GearFieldKind::itemNumber) return Json(n->toInt());
        return Json(n->toDouble());
    }
    return t.isEmpty() ? Json() : toJson(t);
}

} // namespace GearLists
