/*
 * Reads checklists with their sections, items and roles from record JSON, writes the parts back,
 * and works out which lines a crew sees and how far it has got. Reading is lenient: parts without
 * a valid id are dropped, and many fields that do not read take a default. A ChecklistRun holds
 * the ticks and options of a duty; visibleItems and sectionShown filter by the options, and
 * progress counts the ticks that are still alive among the visible items. Sections and roles are
 * parsed anew on each call, so a caller that needs them repeatedly should keep the result.
 */
#include "model/checklists.h"

#include "model/enum_table.h"
#include "model/helicopter.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The hint is filled for triggers only; the other tables leave it empty.
struct ChecklistsRow {
    const char* key;
    const char* label;
    const char* hint = "";
};
constexpr ChecklistsRow checklistModeRows[] = {
    {"do", "do and verify"}, {"cr", "challenge and response"}, {"ref", "reference"}};
constexpr ChecklistsRow checklistTriggerRows[] = {
    {"engineStart", "Engine start", "Ticking starts the block time"},
    {"engineShutdown", "Engine shutdown", "Ticking stops the block time"},
    {"fmsSetup", "FMS setup", "Opens the FMS setup"}};
// The first key is the empty text, which parseChecklistCrew reads back as any crew.
constexpr ChecklistsRow checklistCrewRows[] = {{"", "Any crew"}, {"multi", "Multi pilot"}, {"single", "Single pilot"}};
constexpr ChecklistsRow checklistAudienceRows[] = {{"crew", "Crew"}, {"instructor", "Instructor"}, {"examiner", "Examiner"}};
constexpr ChecklistsRow checklistDisciplineRows[] = {{"pilot", "Pilot"}, {"maintenance", "Maintenance"}};
constexpr ChecklistsRow checklistKindRows[] = {{"normal", "Normal"}, {"abnormal", "Abnormal"}};

// N ties the list of values to the table of rows, so a value added without its row does not
// compile where this is called.
template <typename E, std::size_t N>
std::optional<E> checklistsEnumByKey(const Json& value, const std::array<E, N>& values, const ChecklistsRow (&rows)[N])
{
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    return EnumTable::byKey(*text, values, rows);
}

QString checklistsLatin(const char* text) { return QString::fromLatin1(text); }

// The entries that read, only the first of each id.
template <typename Entry>
QList<Entry> checklistsFirstOfEachId(const Json& list)
{
    // A value that is no array gives an empty list. An entry that fails to read does not use up
    // its id, so a later one with the same id still counts.
    QList<Entry> out;
    QSet<QString> ids;
    if (const auto* entries = list.if_array())
        for (const Json& e : *entries)
            if (auto entry = Entry::fromJson(e); entry && !ids.contains(entry->id)) {
                // The id has to be noted before the next line moves the entry away.
                ids.insert(entry->id);
                out.append(std::move(*entry));
            }
    return out;
}

// Keeps four decimals: 0.123456 becomes 0.1235.
double checklistsRound4(double v) { return std::round(v * 10000) / 10000; }

// Optional keys are written only when they hold something.
void checklistsPutText(JsonObject& out, std::string_view key, const QString& text)
{
    if (!text.isEmpty()) out[key] = toJson(text);
}

} // namespace

QString key(ChecklistMode mode) { return checklistsLatin(checklistModeRows[EnumTable::row(mode)].key); }
QString label(ChecklistMode mode) { return checklistsLatin(checklistModeRows[EnumTable::row(mode)].label); }
QString key(ChecklistTrigger trigger) { return checklistsLatin(checklistTriggerRows[EnumTable::row(trigger)].key); }
QString label(ChecklistTrigger trigger) { return checklistsLatin(checklistTriggerRows[EnumTable::row(trigger)].label); }
QString hint(ChecklistTrigger trigger) { return checklistsLatin(checklistTriggerRows[EnumTable::row(trigger)].hint); }
QString key(ChecklistCrew crew) { return checklistsLatin(checklistCrewRows[EnumTable::row(crew)].key); }
QString label(ChecklistCrew crew) { return checklistsLatin(checklistCrewRows[EnumTable::row(crew)].label); }
QString key(ChecklistAudience audience) { return checklistsLatin(checklistAudienceRows[EnumTable::row(audience)].key); }
QString label(ChecklistAudience audience) { return checklistsLatin(checklistAudienceRows[EnumTable::row(audience)].label); }
QString key(ChecklistDiscipline discipline) { return checklistsLatin(checklistDisciplineRows[EnumTable::row(discipline)].key); }
QString label(ChecklistDiscipline discipline)
{
    return checklistsLatin(checklistDisciplineRows[EnumTable::row(discipline)].label);
}
QString key(ChecklistKind kind) { return checklistsLatin(checklistKindRows[EnumTable::row(kind)].key); }
QString label(ChecklistKind kind) { return checklistsLatin(checklistKindRows[EnumTable::row(kind)].label); }

ChecklistMode parseChecklistMode(const Json& value)
{
    return checklistsEnumByKey(value, allChecklistModes, checklistModeRows).value_or(ChecklistMode::doVerify);
}

std::optional<ChecklistTrigger> parseChecklistTrigger(const Json& value)
{
    return checklistsEnumByKey(value, allChecklistTriggers, checklistTriggerRows);
}

ChecklistCrew parseChecklistCrew(const Json& value)
{
    const auto text = jsonText(value);
    if (!text || text->isEmpty()) return ChecklistCrew::any;
    return checklistsEnumByKey(value, allChecklistCrews, checklistCrewRows).value_or(ChecklistCrew::any);
}

ChecklistAudience parseChecklistAudience(const Json& value)
{
    return checklistsEnumByKey(value, allChecklistAudiences, checklistAudienceRows).value_or(ChecklistAudience::crew);
}

ChecklistDiscipline parseChecklistDiscipline(const Json& value)
{
    // Only the exact key counts; a missing or unknown value means pilot.
    return jsonText(value) == QStringLiteral("maintenance") ? ChecklistDiscipline::maintenance : ChecklistDiscipline::pilot;
}

ChecklistKind parseChecklistKind(const Json& value)
{
    return jsonText(value) == QStringLiteral("abnormal") ? ChecklistKind::abnormal : ChecklistKind::normal;
}

// Counts the filled seats among commander and copilot: one gives single, two give multi. With both
// empty the crew is unknown rather than single, hence nullopt.
std::optional<ChecklistCrew> checklistCrewOf(const std::optional<Duty>& duty)
{
    if (!duty) return std::nullopt;
    int pilots = 0;
    for (CrewRole role : {CrewRole::commander, CrewRole::copilot}) {
        const auto slot = duty->slot(role);
        if (slot && !slot->isEmpty()) ++pilots;
    }
    if (pilots == 0) return std::nullopt;
    return pilots == 1 ? ChecklistCrew::single : ChecklistCrew::multi;
}

std::optional<CockpitArea> CockpitArea::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    double v[4];
    const char* keys[] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const auto n = Numbers::fromJson(JsonMembers::member(*m, keys[i]));
        // All four numbers must be present and finite. A NaN would slip through the clamps below,
        // since it compares false with both bounds.
        if (!n || !std::isfinite(n->toDouble())) return std::nullopt;
        v[i] = n->toDouble();
    }
    CockpitArea area;
    area.x = std::clamp(v[0], 0.0, 1.0);
    area.y = std::clamp(v[1], 0.0, 1.0);
    // The position is clamped first because it limits the size: x 0.9 with w 0.3 leaves a width of
    // 0.1.
    area.w = std::clamp(v[2], 0.0, 1.0 - area.x);
    area.h = std::clamp(v[3], 0.0, 1.0 - area.y);
    // Also drops an area that lies wholly past the edge: x 1.2 is clamped to 1, which leaves a
    // width of 0.
    if (area.w < 0.002 || area.h < 0.002) return std::nullopt;
    area.label = JsonMembers::trimmed(*m, "label");
    return area;
}

JsonObject CockpitArea::toJson() const
{
    // Rounding happens only on writing, so an area read back can differ by up to 0.00005 in each
    // number from the one in memory.
    JsonObject out{{"x", checklistsRound4(x)}, {"y", checklistsRound4(y)}, {"w", checklistsRound4(w)}, {"h", checklistsRound4(h)}};
    checklistsPutText(out, "label", label);
    return out;
}

// Areas that compare equal must hash equal, so a change to the equality of CockpitArea has to be
// matched here.
size_t qHash(const CockpitArea& area, size_t seed)
{
    return qHashMulti(seed, area.x, area.y, area.w, area.h, area.label);
}

std::optional<ChecklistItem> ChecklistItem::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    // The id is the one thing an item must have, since its ticks are stored under it; an item
    // without a text still reads.
    auto id = Checklists::cleanId(JsonMembers::member(*m, "id"));
    if (!id) return std::nullopt;
    ChecklistItem item;
    item.id = *id;
    item.text = JsonMembers::trimmed(*m, "text");
    item.value = JsonMembers::trimmed(*m, "value");
    // Checked for its form only, not against the checklist's roles, so it may name a role that
    // does not exist there.
    item.role = Checklists::cleanId(JsonMembers::member(*m, "role"));
    item.note = JsonMembers::trimmed(*m, "note");
    item.group = JsonMembers::trimmed(*m, "group");
    if (const auto* flags = JsonMembers::member(*m, "flags").if_array()) {
        // A flag outside this list is dropped on reading and is therefore lost once the item is
        // written back.
        static const QStringList known{flagFirst, flagExtPower, flagTcm, flagInfo};
        for (const Json& f : *flags)
            if (auto text = jsonText(f); text && known.contains(*text) && !item.flags.contains(*text)) item.flags.append(*text);
        // Sorting makes items with the same flags read alike, whatever order the flags were stored
        // in.
        item.flags.sort();
    }
    item.trigger = parseChecklistTrigger(JsonMembers::member(*m, "trigger"));
    // The limit of 8 counts stored entries, not those that read: with nine entries and a bad one
    // among the first eight, seven areas come out and the ninth is not tried.
    if (const auto* areas = JsonMembers::member(*m, "areas").if_array())
        for (std::size_t i = 0; i < areas->size() && i < 8; ++i)
            if (auto area = CockpitArea::fromJson((*areas)[i])) item.areas.append(*area);
    return item;
}

JsonObject ChecklistItem::toJson() const
{
    // The leading :: is needed because inside this method the plain name toJson would find the
    // member instead of the free function. Id and text are written even when the text is empty.
    JsonObject out{{"id", ::toJson(id)}, {"text", ::toJson(text)}};
    checklistsPutText(out, "value", value);
    if (role) out["role"] = ::toJson(*role);
    checklistsPutText(out, "note", note);
    checklistsPutText(out, "group", group);
    if (!flags.isEmpty()) {
        JsonArray list;
        for (const QString& f : flags) list.emplace_back(::toJson(f));
        out["flags"] = std::move(list);
    }
    if (trigger) out["trigger"] = ::toJson(key(*trigger));
    if (!areas.isEmpty()) {
        JsonArray list;
        for (const CockpitArea& a : areas) list.emplace_back(a.toJson());
        out["areas"] = std::move(list);
    }
    return out;
}

// Looks at the item's text only, in any case and as part of a word; a hoist named in the value,
// note or group does not count.
bool ChecklistItem::isHoist() const { return text.toLower().contains(QStringLiteral("hoist")); }

ChecklistItem ChecklistItem::copyWith(QList<CockpitArea> newAreas) const
{
    ChecklistItem copy = *this;
    copy.areas = std::move(newAreas);
    return copy;
}

std::optional<ChecklistSection> ChecklistSection::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    auto id = Checklists::cleanId(JsonMembers::member(*m, "id"));
    if (!id) return std::nullopt;
    ChecklistSection section;
    section.id = *id;
    section.title = JsonMembers::trimmed(*m, "title");
    section.mode = parseChecklistMode(JsonMembers::member(*m, "mode"));
    section.note = JsonMembers::trimmed(*m, "note");
    section.chapter = JsonMembers::trimmed(*m, "chapter");
    section.source = JsonMembers::trimmed(*m, "source");
    // Entries that are no number or below 1 are left out; order and repeats stay as stored.
    if (const auto* pages = JsonMembers::member(*m, "pages").if_array())
        for (const Json& p : *pages)
            if (auto n = Numbers::fromJson(p); n && n->toDouble() >= 1) section.pages.append(int(n->toInt()));
    // Repeated item ids are cut here, so a tick key stands for one line of the section.
    section.items = checklistsFirstOfEachId<ChecklistItem>(JsonMembers::member(*m, "items"));
    return section;
}

JsonObject ChecklistSection::toJson() const
{
    JsonObject out{{"id", ::toJson(id)}, {"title", ::toJson(title)}, {"mode", ::toJson(key(mode))}};
    checklistsPutText(out, "note", note);
    checklistsPutText(out, "chapter", chapter);
    checklistsPutText(out, "source", source);
    if (!pages.isEmpty()) {
        JsonArray list;
        for (int p : pages) list.emplace_back(p);
        out["pages"] = std::move(list);
    }
    // Unlike the pages, the items are written even when there are none.
    JsonArray list;
    for (const ChecklistItem& item : items) list.emplace_back(item.toJson());
    out["items"] = std::move(list);
    return out;
}

// An unset change keeps the old value, while a set but empty text clears it. The id and the pages
// are carried over as they are.
ChecklistSection ChecklistSection::copyWith(const Changes& changes) const
{
    ChecklistSection copy = *this;
    if (changes.title) copy.title = *changes.title;
    if (changes.mode) copy.mode = *changes.mode;
    if (changes.note) copy.note = *changes.note;
    if (changes.chapter) copy.chapter = *changes.chapter;
    if (changes.source) copy.source = *changes.source;
    if (changes.items) copy.items = *changes.items;
    return copy;
}

std::optional<ChecklistRole> ChecklistRole::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    auto id = Checklists::cleanId(JsonMembers::member(*m, "id"));
    if (!id) return std::nullopt;
    const QString name = JsonMembers::trimmed(*m, "name");
    // A role without a name goes by its id.
    return ChecklistRole{*id, name.isEmpty() ? *id : name};
}

JsonObject ChecklistRole::toJson() const { return JsonObject{{"id", ::toJson(id)}, {"name", ::toJson(name)}}; }

ChecklistKind Checklist::kind() const { return parseChecklistKind(record()["kind"]); }
ChecklistDiscipline Checklist::discipline() const { return parseChecklistDiscipline(record()["discipline"]); }
ChecklistCrew Checklist::crew() const { return parseChecklistCrew(record()["crew"]); }
ChecklistAudience Checklist::audience() const { return parseChecklistAudience(record()["audience"]); }

QList<ChecklistSection> Checklist::sections() const
{
    return checklistsFirstOfEachId<ChecklistSection>(record()["sections"]);
}

std::optional<ChecklistSection> Checklist::section(const QString& id) const
{
    // The list is a temporary that lives as long as the loop and belongs to this call alone, so
    // the match can be moved out instead of copied.
    for (ChecklistSection& s : sections())
        if (s.id == id) return std::move(s);
    return std::nullopt;
}

QList<ChecklistRole> Checklist::roles() const
{
    // The standard pair also steps in when the stored list has entries but none of them reads.
    auto roles = checklistsFirstOfEachId<ChecklistRole>(record()["roles"]);
    if (roles.isEmpty())
        roles = {ChecklistRole{QStringLiteral("pf"), QStringLiteral("Pilot flying")},
                 ChecklistRole{QStringLiteral("pm"), QStringLiteral("Pilot monitoring")}};
    return roles;
}

std::optional<ChecklistRole> Checklist::role(const QString& id) const
{
    for (ChecklistRole& r : roles())
        if (r.id == id) return std::move(r);
    return std::nullopt;
}

std::optional<ChecklistTick> ChecklistTick::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const auto by = jsonText(JsonMembers::member(*m, "by"));
    if (!by) return std::nullopt;
    const auto at = JsonMembers::str(*m, "at");
    if (!at) return std::nullopt;
    // A text without a zone or offset is taken as local time, then converted to UTC below.
    const QDateTime time = QDateTime::fromString(*at, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return ChecklistTick{*by, time.toUTC()};
}

JsonObject ChecklistTick::toJson() const
{
    return JsonObject{{"by", ::toJson(by)}, {"at", ::toJson(at.toUTC().toString(Qt::ISODateWithMs))}};
}

QString ChecklistRun::tickKey(const QString& checklistId, const QString& sectionId, const QString& lineId)
{
    // Checklist "checklist:abc", section "s1" and line "l2" give "t.abc.s1.l2".
    return sectionPrefix(checklistId, sectionId) + lineId;
}

QString ChecklistRun::sectionPrefix(const QString& checklistId, const QString& sectionId)
{
    // The closing dot keeps the prefix of section "s1" from also matching the keys of section
    // "s10". It works as a separator because cleanId lets no dot into a section or item id.
    return checklistPrefix(checklistId) + sectionId + u'.';
}

QString ChecklistRun::checklistPrefix(const QString& checklistId)
{
    return QStringLiteral("t.") + Checklists::keyPart(checklistId) + u'.';
}

bool ChecklistRun::option(const QString& name) const
{
    const Json& v = record()[optKey(name)];
    // An option is on unless false is stored; a missing field or a value of another type counts as
    // on.
    return !v.is_bool() || v.get_bool();
}

std::optional<ChecklistTick> ChecklistRun::tick(const QString& checklistId, const QString& sectionId,
                                                const QString& lineId, const QDateTime& now) const
{
    auto t = ChecklistTick::fromJson(record()[tickKey(checklistId, sectionId, lineId)]);
    // A tick exactly tickLifeMs old still counts. One dated after now has a negative age and
    // counts as well.
    if (!t || t->at.msecsTo(now) > tickLifeMs) return std::nullopt;
    return t;
}

QStringList ChecklistRun::tickKeys(const QString& prefix) const
{
    QStringList keys;
    // Fields holding null are passed over. The age is not looked at, so ticks that tick() already
    // treats as expired are listed too.
    for (const auto& e : record().fields())
        if (e.key.startsWith(prefix) && !e.value.v.is_null()) keys.append(e.key);
    return keys;
}

std::optional<QString> Checklists::cleanId(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    const QString id = text->trimmed();
    // The length is measured after trimming, so blanks around an id do not count towards the 64
    // characters.
    if (id.isEmpty() || id.size() > 64) return std::nullopt;
    // isLetterOrNumber alone would also accept letters such as "é", hence the limit to ASCII.
    // Blanks inside the id and dots are refused.
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-') return std::nullopt;
    return id;
}

QString Checklists::keyPart(const QString& checklistId)
{
    static const QString prefix = QStringLiteral("checklist:");
    return checklistId.startsWith(prefix) ? checklistId.mid(prefix.size()) : checklistId;
}

QString Checklists::newPartId()
{
    static int counter = 0;
    // 1296 is 36 × 36, so the counter always fits two base-36 digits. It keeps ids apart that are
    // made within the same microsecond.
    counter = (counter + 1) % 1296;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The padding keeps the counter at two characters: 35 becomes "0z". The result holds only
    // digits and lower-case letters, so it passes cleanId.
    return QString::number(qint64(micros), 36) + QString::number(counter, 36).rightJustified(2, u'0');
}

QList<ChecklistDiscipline> Checklists::disciplinesOf(const Person& person)
{
    const QList both{ChecklistDiscipline::pilot, ChecklistDiscipline::maintenance};
    if (person.isAdmin() || person.isSecretary()) return both;
    // Somebody without the technician role is treated as a pilot, even when holding no flying role
    // at all.
    if (!person.hasRole(UserRole::technician)) return {ChecklistDiscipline::pilot};
    // A technician who also holds one of these roles gets both disciplines; the others get
    // maintenance alone.
    for (UserRole flying : {UserRole::pilot, UserRole::copilot, UserRole::pilotOther, UserRole::tcm})
        if (person.hasRole(flying)) return both;
    return {ChecklistDiscipline::maintenance};
}

bool Checklists::showWho(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    // Showing is the default: no settings record, a missing field or a value that is no boolean
    // all leave it on.
    if (!settings) return true;
    const Json& v = (*settings)["checklistsShowWho"];
    return !(v.is_bool() && !v.get_bool());
}

bool Checklists::hasHoist(const Checklist& checklist)
{
    for (const ChecklistSection& s : checklist.sections()) {
        // A title that names the hoist is enough, even when no item of the section does.
        if (s.title.toLower().contains(QStringLiteral("hoist"))) return true;
        for (const ChecklistItem& item : s.items)
            if (item.isHoist()) return true;
    }
    return false;
}

QList<ChecklistItem> Checklists::visibleItems(const ChecklistSection& section, const std::optional<ChecklistRun>& run)
{
    // Without a run there are no options to hide by, so all three count as on and the section's
    // items are all returned.
    const bool firstFlight = !run || run->option(ChecklistRun::optFirstFlight);
    const bool extPower = !run || run->option(ChecklistRun::optExtPower);
    const bool hoist = !run || run->option(ChecklistRun::optHoist);
    QList<ChecklistItem> out;
    for (const ChecklistItem& item : section.items) {
        // An item has to pass each of the three tests: one with both flagFirst and flagExtPower
        // goes as soon as either option is off.
        if (!firstFlight && item.has(ChecklistItem::flagFirst)) continue;
        if (!extPower && item.has(ChecklistItem::flagExtPower)) continue;
        if (!hoist && item.isHoist()) continue;
        out.append(item);
    }
    return out;
}

bool Checklists::sectionShown(const ChecklistSection& section, const std::optional<ChecklistRun>& run)
{
    // Only the hoist option can hide a section; the other two merely thin out its items.
    if (!run || run->option(ChecklistRun::optHoist)) return true;
    if (section.title.toLower().contains(QStringLiteral("hoist"))) return false;
    // all_of is true for an empty list, so without this line a section with no items would be
    // hidden along with the hoist ones.
    if (section.items.isEmpty()) return true;
    return !std::all_of(section.items.begin(), section.items.end(), [](const ChecklistItem& i) { return i.isHoist(); });
}

ChecklistProgress Checklists::progress(const Checklist& checklist, const ChecklistSection& section,
                                       const std::optional<ChecklistRun>& run, const QDateTime& now)
{
    // Reference sections have nothing to tick off, so they return before any counting.
    if (section.mode == ChecklistMode::reference) return {};
    // Lines flagged as information do not count, except those with a trigger, which are ticked for
    // their effect.
    QList<ChecklistItem> counting;
    for (ChecklistItem& item : visibleItems(section, run))
        if (!item.has(ChecklistItem::flagInfo) || item.trigger) counting.append(std::move(item));
    // Goes through tick(), so expired ticks count as open again.
    const auto ticked = [&](const QString& lineId) {
        return run && run->tick(checklist.id(), section.id, lineId, now).has_value();
    };
    // With no line to count, the section itself is one step, ticked under wholeSection: 0 of 1 or
    // 1 of 1. This also happens when the options hide all its items.
    if (counting.isEmpty()) return {ticked(ChecklistRun::wholeSection) ? 1 : 0, 1};
    int done = 0;
    for (const ChecklistItem& item : counting)
        if (ticked(item.id)) ++done;
    // Five visible items, one of them information without a trigger, and two live ticks on the
    // others give 2 of 4.
    return {done, int(counting.size())};
}

QList<Checklist> ChecklistLookups::checklists(const RecordLookup& lookup)
{
    QList<Checklist> out;
    for (const SyncRecord* r : lookup.ofType(Checklist::recordType))
        if (!r->isDeleted() && r->has("name")) out.append(Checklist(*r));
    // Sorts by order, then by name ignoring case; checklists equal in both keep the order in which
    // the lookup gave them.
    std::stable_sort(out.begin(), out.end(), [](const Checklist& a, const Checklist& b) {
        if (a.order() != b.order()) return a.order() < b.order();
        return a.name().toLower() < b.name().toLower();
    });
    return out;
}

std::optional<Checklist> ChecklistLookups::checklist(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* r = lookup.get(*id);
    // The id may belong to a record of another type, so the type is checked before the record is
    // wrapped.
    if (!r || r->type != Checklist::recordType || r->isDeleted()) return std::nullopt;
    return Checklist(*r);
}

QList<Checklist> ChecklistLookups::checklistsFor(const RecordLookup& lookup, const Helicopter& helicopter,
                                                 std::optional<ChecklistKind> kind,
                                                 std::optional<ChecklistDiscipline> discipline)
{
    const QString heliType = helicopter.record().str("typeId").value_or(QString());
    QList<Checklist> ofType, own;
    for (const Checklist& c : checklists(lookup)) {
        if (kind && c.kind() != *kind) continue;
        if (discipline && c.discipline() != *discipline) continue;
        // The helicopter id decides first: a checklist tied to another helicopter is left out even
        // when its type matches.
        if (const auto heli = c.helicopterId()) {
            if (*heli == helicopter.id()) own.append(c);
        } else if (const auto type = c.typeId(); type && *type == heliType) {
            ofType.append(c);
        }
    }
    // Those of the type come before the helicopter's own, and each group keeps the order made by
    // checklists().
    return ofType + own;
}

QList<Checklist> ChecklistLookups::checklistsOfType(const RecordLookup& lookup, const QString& typeId)
{
    QList<Checklist> out;
    // Checklists tied to a single helicopter are left out, even if they name this type too.
    for (const Checklist& c : checklists(lookup))
        if (!c.helicopterId() && c.typeId() == typeId) out.append(c);
    return out;
}

std::optional<ChecklistRun> ChecklistLookups::checklistRun(const RecordLookup& lookup, const QString& dutyId)
{
    const SyncRecord* r = lookup.get(ChecklistRun::idFor(dutyId));
    if (!r || r->type != ChecklistRun::recordType) return std::nullopt;
    return ChecklistRun(*r);
}

bool ChecklistRules::canEdit(const std::optional<Person>& viewer) { return viewer && viewer->isSecretary(); }
