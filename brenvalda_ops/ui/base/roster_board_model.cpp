#include "ui/base/roster_board_model.h"

#include "line/line_swap.h"
#include "line/line_types.h"
#include "model/hangar.h"
#include "model/helicopter.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/roster.h"
#include "model/sort_keys.h"
#include "roster/unassigned_people.h"
#include "roster/roster_category.h"
#include "roster/roster_moves.h"
#include "roster/roster_route.h"
#include "ui/base/route_mark.h"
#include "ui/base/heli_tag_paint.h"
#include "travel/stay.h"
#include "util/dates.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace roster_board_model {
namespace {

quint64 mix(quint64 h, quint64 v) { return (h ^ v) * 1099511628211ULL; }
quint64 mixText(quint64 h, const QString& s) { return mix(h, qHash(s)); }

struct PartRow {
    RosterPart part;
    const char* key;
    const char* label;
    const char* icon;
};
constexpr PartRow kParts[] = {
    {RosterPart::overview, "overview", "Overview", "dashboard"},
    {RosterPart::flightCrew, "flightCrew", "Flight Crew", "flight"},
    {RosterPart::medical, "medical", "Medical", "medical_services"},
    {RosterPart::maintenance, "maintenance", "Maintenance", "build"},
    {RosterPart::helicopter, "helicopter", "Helicopter", "airplanemode_active"},
    {RosterPart::office, "office", "Office", "business_center"},
};

struct AvailRow {
    Avail avail;
    const char* key;
    const char* label;
    const char* icon;
};
constexpr AvailRow kAvails[] = {
    {Avail::off, "off", "Off", "bedtime"},
    {Avail::mustOff, "mustOff", "Must be off", "block"},
    {Avail::preferOff, "preferOff", "Prefer off", "thumb_down_off_alt"},
    {Avail::standby, "standby", "Standby", "phone_in_talk"},
    {Avail::travelling, "travelling", "Travelling", "luggage"},
    {Avail::unassigned, "unassigned", "Unassigned", "person_search"},
    {Avail::maintenance, "maintenance", "Maintenance", "build"},
};

const QStringList& fingerprintTypes()
{
    static const QStringList types{"rosterLabel", "rosterDraft", "user",     "base",         "activity", "helicopter",
                                   "settings",    "peopleGroup", "hotel",    "presetRoute", "aircraft", "simulator"};
    return types;
}

const QStringList& stagedRosterTypes()
{
    static const QStringList types{"roster", "teamRoster", "rosterEvent", "dayStatus"};
    return types;
}

quint64 recordStamp(const SyncRecord& rec) { return mix(qHash(rec.lastStamp()), rec.fields().size()); }

int slotRank(const std::optional<TeamSlot>& slot) { return slot ? static_cast<int>(*slot) : 7; }

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xFF);
}

QString shownTime(const RosterTime& time)
{
    QString label = time.label();
    label.replace(QStringLiteral("from "), QStringLiteral(">"));
    label.replace(QStringLiteral("until "), QStringLiteral("<"));
    return label;
}

BoardLine headingLine(const QString& text)
{
    BoardLine l;
    l.kind = BoardLine::Kind::textHeading;
    l.text = text;
    return l;
}

BoardLine eventLine(const QString& kind)
{
    BoardLine l;
    l.kind = BoardLine::Kind::event;
    l.eventKind = kind;
    return l;
}

void appendOfficeLines(QList<BoardLine>& out)
{
    out.append(headingLine(QStringLiteral("Offices")));
    for (const auto& [key, title] : {std::pair{"office:operations", "Operations office"}, std::pair{"office:safety", "Safety office"}}) {
        BoardLine l;
        l.kind = BoardLine::Kind::team;
        l.category = RosterCategory::office;
        l.teamKey = QString::fromLatin1(key);
        l.text = QString::fromLatin1(title);
        out.append(l);
    }
}

} // namespace
} // namespace roster_board_model

namespace rbm = roster_board_model;

QString key(RosterPart part) { return QString::fromLatin1(rbm::kParts[static_cast<int>(part)].key); }
QString label(RosterPart part) { return QString::fromUtf8(rbm::kParts[static_cast<int>(part)].label); }
QString icon(RosterPart part) { return QString::fromLatin1(rbm::kParts[static_cast<int>(part)].icon); }
std::optional<RosterPart> tryParseRosterPart(QStringView text)
{
    for (const rbm::PartRow& row : rbm::kParts)
        if (text == QLatin1String(row.key)) return row.part;
    return std::nullopt;
}

QList<RosterCategory> RosterParts::categories(RosterPart part)
{
    switch (part) {
    case RosterPart::overview: return {RosterCategory::flightCrew, RosterCategory::medical, RosterCategory::maintenance};
    case RosterPart::flightCrew: return {RosterCategory::flightCrew};
    case RosterPart::medical: return {RosterCategory::medical};
    case RosterPart::maintenance: return {RosterCategory::maintenance};
    case RosterPart::helicopter: return {};
    case RosterPart::office: return {RosterCategory::office};
    }
    return {};
}

bool RosterParts::shifts(RosterPart part) { return part != RosterPart::office; }
bool RosterParts::helicopters(RosterPart part) { return part == RosterPart::overview || part == RosterPart::helicopter; }

QList<TeamSlot> RosterParts::slots(RosterPart part)
{
    using T = TeamSlot;
    switch (part) {
    case RosterPart::overview: return {T::captain, T::copilot, T::technician, T::medic, T::nurse, T::alpineRescuer, T::other};
    case RosterPart::flightCrew: return {T::captain, T::copilot, T::other};
    case RosterPart::medical: return {T::medic, T::nurse, T::alpineRescuer, T::other};
    case RosterPart::maintenance: return {T::technician, T::other};
    case RosterPart::helicopter:
    case RosterPart::office: return {T::other};
    }
    return {};
}

QString key(Avail avail) { return QString::fromLatin1(rbm::kAvails[static_cast<int>(avail)].key); }
QString label(Avail avail) { return QString::fromUtf8(rbm::kAvails[static_cast<int>(avail)].label); }
QString icon(Avail avail) { return QString::fromLatin1(rbm::kAvails[static_cast<int>(avail)].icon); }

std::optional<DayState> stateOf(Avail avail)
{
    switch (avail) {
    case Avail::off: return DayState::off;
    case Avail::standby: return DayState::standby;
    case Avail::travelling: return DayState::travelling;
    default: return std::nullopt;
    }
}

QString key(BrushKind kind)
{
    switch (kind) {
    case BrushKind::people: return QStringLiteral("people");
    case BrushKind::team: return QStringLiteral("team");
    case BrushKind::helicopter: return QStringLiteral("helicopter");
    case BrushKind::event: return QStringLiteral("event");
    case BrushKind::flightPlan: return QStringLiteral("flightPlan");
    }
    return {};
}

QString BoardLine::sectionKey() const
{
    if (kind == Kind::baseHeading) return QStringLiteral("base:") + baseId;
    return text;
}

QString BoardLine::availKey() const { return QStringLiteral("avail:") + key(avail); }

QString rosterCode(const Person& person)
{
    const QString code = person.shortCode();
    if (!code.isEmpty()) return code;
    QString source = person.lastName();
    if (source.isEmpty()) source = person.fullName();
    QString letters;
    for (QChar c : source) {
        if (!rbm::isLetter(c)) continue;
        letters.append(c);
        if (letters.size() == 3) break;
    }
    return letters.toUpper();
}

// ---------------------------------------------------------------------------------------------

RosterBoardModel::RosterBoardModel(RecordLookup& lookup, QDate anchor, QDate today, QDate backLimit)
    : lookup_(lookup), anchor_(anchor), today_(today), todayIso_(isoDate(today)), backLimit_(backLimit)
{
    unlocked_ = anchor_ < backLimit_;
    from_ = startFor(anchor_);
    span_ = static_cast<int>(from_.daysTo(anchor_)) + kDaysAfter;
    windowChanged();
}

QString RosterBoardModel::dayIso(int index) const { return index >= 0 && index < days_.size() ? days_[index] : isoDate(dayAt(index)); }

QDate RosterBoardModel::startFor(const QDate& day) const
{
    QDate start = day.addDays(-kDaysBefore);
    if (!unlocked_ && start < backLimit_) start = backLimit_;
    return start;
}

int RosterBoardModel::goTo(const QDate& day)
{
    QDate target = day;
    if (!unlocked_ && target < backLimit_) target = backLimit_;
    int i = static_cast<int>(from_.daysTo(target));
    if (i < 0 || i >= span_) {
        from_ = startFor(target);
        span_ = static_cast<int>(from_.daysTo(target)) + kDaysAfter;
        windowChanged();
        i = static_cast<int>(from_.daysTo(target));
    }
    return i;
}

void RosterBoardModel::growLeft(int days)
{
    if (days <= 0) return;
    from_ = from_.addDays(-days);
    span_ += days;
    windowChanged();
}

void RosterBoardModel::growRight(int days)
{
    if (days <= 0) return;
    span_ += days;
    windowChanged();
}

void RosterBoardModel::unlock()
{
    if (unlocked_) return;
    unlocked_ = true;
    growLeft(kGrowBy);
}

void RosterBoardModel::setToday(QDate today, QDate backLimit)
{
    today_ = today;
    todayIso_ = isoDate(today);
    backLimit_ = backLimit;
}

void RosterBoardModel::windowChanged()
{
    days_.clear();
    days_.reserve(span_);
    for (int i = 0; i < span_; ++i) days_.append(isoDate(from_.addDays(i)));
}

void RosterBoardModel::setChosenDayWidth(std::optional<double> width)
{
    chosenDayWidth_ = width;
    dayWidth_ = std::clamp(chosenDayWidth_.value_or(kDefaultDayWidth), kMinDayWidth, kMaxDayWidth);
}

void RosterBoardModel::size(double width)
{
    gutter_ = width >= 760 ? 24 : 0;
    const double inner = gutter_ > 0 ? width - (2 * gutter_ + 2) : width;
    if (inputs_.tab == RosterPart::overview) labelWidth_ = inner >= 600 ? 160 : 130;
    else labelWidth_ = inner >= 600 ? 150 : 84;
    dayWidth_ = std::clamp(chosenDayWidth_.value_or(kDefaultDayWidth), kMinDayWidth, kMaxDayWidth);
}

std::optional<double> RosterBoardModel::zoomBy(double factor, double focus, double offset)
{
    const double next = std::clamp(factor * dayWidth_, kMinDayWidth, kMaxDayWidth);
    if (next == dayWidth_) return std::nullopt;
    focus = std::max(0.0, focus);
    const double moved = std::max(0.0, (offset + focus) / dayWidth_ * next - focus);
    dayWidth_ = next;
    chosenDayWidth_ = next;
    return moved;
}

// --- Build -----------------------------------------------------------------------------------

quint64 RosterBoardModel::recordsFingerprint(const RecordChanges* changes)
{
    const QStringList& types = rbm::fingerprintTypes();
    if (typeHashes_.size() != types.size()) {
        typeHashes_ = QList<quint64>(types.size(), 0);
        changes = nullptr;
    }
    quint64 h = 14695981039346656037ULL;
    for (qsizetype t = 0; t < types.size(); ++t) {
        if (!changes || changes->touches(types[t])) {
            quint64 of = 14695981039346656037ULL;
            for (const SyncRecord* rec : lookup_.ofType(types[t])) {
                of = rbm::mixText(of, rec->id);
                of = rbm::mix(of, rbm::recordStamp(*rec));
            }
            typeHashes_[t] = of;
        }
        h = rbm::mix(h, typeHashes_[t]);
    }
    return h;
}

quint64 RosterBoardModel::fingerprint(const BoardInputs& in, quint64 records) const
{
    quint64 h = rbm::mix(14695981039346656037ULL, records);
    h = rbm::mix(h, static_cast<quint64>(from_.toJulianDay()));
    h = rbm::mix(h, static_cast<quint64>(span_));
    h = rbm::mixText(h, in.view.personId.value_or(QStringLiteral("-")));
    h = rbm::mixText(h, in.view.baseId.value_or(QStringLiteral("-")));
    h = rbm::mix(h, in.view.group ? static_cast<quint64>(*in.view.group) + 1 : 0);
    h = rbm::mixText(h, in.view.heliId.value_or(QStringLiteral("-")));
    h = rbm::mix(h, static_cast<quint64>(in.tab));
    h = rbm::mix(h, in.reviewing ? 1 : 2);
    h = rbm::mix(h, in.editing ? 3 : 4);
    h = rbm::mix(h, in.seesBreaks ? 5 : 6);
    QStringList closed = in.closed;
    closed.sort();
    h = rbm::mixText(h, closed.join(u'|'));
    QStringList groups;
    for (PeopleGroup g : in.unassignedFilter) groups.append(key(g));
    groups.sort();
    h = rbm::mixText(h, groups.join(u'|'));
    h = rbm::mixText(h, in.brushEvent.value_or(QString()));
    return h;
}

QHash<QString, quint64> RosterBoardModel::rosterStamps() const
{
    QHash<QString, quint64> out;
    for (const QString& type : rbm::stagedRosterTypes())
        for (const SyncRecord* rec : lookup_.ofType(type)) out.insert(rec->id, rbm::recordStamp(*rec));
    return out;
}

void RosterBoardModel::build(const BoardInputs& given, const RecordChanges* changes)
{
    const quint64 lookBefore = rbm::mix(rbm::mix(rbm::mix(qHash(inputs_.brushOn), qHash(dayWidth_)), qHash(labelWidth_)),
                                   rbm::mix(qHash(inputs_.editing), qHash(inputs_.reviewing)));
    inputs_ = given;
    draft_ = inputs_.planner ? RosterDraft::current(lookup_) : std::nullopt;
    if (draft_ && draft_->isDeleted()) draft_.reset();
    inputs_.reviewing = given.reviewing && draft_.has_value();
    if (inputs_.reviewing) inputs_.tab = RosterPart::overview;

    const quint64 fp = fingerprint(inputs_, recordsFingerprint(changes));
    changedLines_.clear();
    bool full = !built_ || fp != derived_.fingerprint;
    if (!full) {
        const std::optional<QList<const SyncRecord*>> changed = changedRosters(changes);
        full = !changed || !update(*changed);
    }
    if (full) {
        derived_ = Derived{};
        staff_.reset();
        inTab_.clear();
        derived_.fingerprint = fp;
        // With notices the changed records are known without comparing them all.
        stampsKnown_ = !changes;
        if (stampsKnown_) derived_.stamps = rosterStamps();
        draftDuties_.clear();
        if (inputs_.reviewing)
            for (const DraftEntry& e : draft_->entries())
                for (const QString& p : e.people) draftDuties_.insert(p + u'|' + e.date);
        readEvents();
        derived_.lines = buildLines();
        if (inputs_.seesBreaks) derived_.breaks = RosterRuleLookups::ruleBreaks(lookup_, days_.first(), days_.last(), draftDuties_);
        for (int i = 0; i < derived_.lines.size(); ++i) derived_.heights.append(heightOf(i));
        cells_.clear();
        repaint_.clear();
        ++fullBuilds_;
    }
    indexBreaks();
    built_ = true;

    const quint64 lookAfter = rbm::mix(rbm::mix(rbm::mix(qHash(inputs_.brushOn), qHash(dayWidth_)), qHash(labelWidth_)),
                                  rbm::mix(qHash(inputs_.editing), qHash(inputs_.reviewing)));
    if (lookAfter != lookBefore) {
        for (auto it = cells_.begin(); it != cells_.end(); ++it) repaint_.insert(it.key());
        cells_.clear();
    }
}

void RosterBoardModel::readEvents()
{
    derived_.events.clear();
    derived_.eventsByKey.clear();
    if (inputs_.reviewing || days_.isEmpty()) return;
    derived_.events = RosterEventLookups::rosterEventsBetween(lookup_, days_.first(), days_.last());
    for (const RosterEvent& e : derived_.events) derived_.eventsByKey.insert(e.kind() + u'|' + e.date(), e);
}

void RosterBoardModel::indexBreaks()
{
    breaksByKey_.clear();
    for (const RuleBreak& b : derived_.breaks) breaksByKey_[b.personId + u'|' + b.date].append(b);
}

QList<RuleBreak> RosterBoardModel::breaksOf(const QString& personId, const QString& date) const
{
    return breaksByKey_.value(personId + u'|' + date);
}

bool RosterBoardModel::recomputeBreaks()
{
    derived_.breaksStale = false;
    if (!inputs_.seesBreaks) return false;
    const QList<RuleBreak> fresh = RosterRuleLookups::ruleBreaks(lookup_, days_.first(), days_.last(), draftDuties_);
    const auto keysOf = [](const QList<RuleBreak>& list) {
        QSet<QString> out;
        for (const RuleBreak& b : list) out.insert(b.personId + u'|' + b.date + u'|' + b.rule.id);
        return out;
    };
    const QSet<QString> before = keysOf(derived_.breaks);
    const QSet<QString> after = keysOf(fresh);
    QSet<int> dirty;
    for (const QString& k : (before - after) + (after - before)) {
        const QString date = k.section(u'|', 1, 1);
        if (const auto d = tryParseIsoDay(date)) dirty.insert(indexOf(*d));
    }
    derived_.breaks = fresh;
    indexBreaks();
    if (dirty.isEmpty()) return false;
    changedLines_.clear();
    rebuildCells({}, {}, dirty);
    return true;
}

std::optional<QList<const SyncRecord*>> RosterBoardModel::changedRosters(const RecordChanges* changes)
{
    QList<const SyncRecord*> changed;
    if (!changes) {
        if (!stampsKnown_) return std::nullopt;
        const QHash<QString, quint64> stamps = rosterStamps();
        for (const QString& type : rbm::stagedRosterTypes())
            for (const SyncRecord* rec : lookup_.ofType(type)) {
                const auto old = derived_.stamps.constFind(rec->id);
                if (old == derived_.stamps.constEnd() || *old != stamps.value(rec->id)) changed.append(rec);
            }
        derived_.stamps = stamps;
        return changed;
    }
    QSet<QString> met;
    for (const QString& id : changes->ids) {
        const SyncRecord* rec = lookup_.get(id);
        if (!rec || !rbm::stagedRosterTypes().contains(rec->type)) continue;
        met.insert(rec->type);
        changed.append(rec);
        if (stampsKnown_) derived_.stamps.insert(rec->id, rbm::recordStamp(*rec));
    }
    // A roster type touched by no record found under it: a record left the store or its type,
    // or staging began or ended; where that showed on the board is not known any more.
    for (const QString& type : rbm::stagedRosterTypes())
        if (changes->touches(type) && !met.contains(type)) return std::nullopt;
    return changed;
}

bool RosterBoardModel::update(const QList<const SyncRecord*>& changed)
{
    if (changed.isEmpty()) return true;
    if (!inputs_.view.isEmpty() || inputs_.reviewing) return false;
    if (!linesCover(changed)) return false;

    QSet<QString> dates;
    QSet<int> marked;
    markChangedLines(changed, dates, marked);
    for (auto it = derived_.availCache.begin(); it != derived_.availCache.end();) {
        bool drop = false;
        for (const QString& d : dates)
            if (it.key().endsWith(d)) drop = true;
        it = drop ? derived_.availCache.erase(it) : std::next(it);
    }
    markMovedHelicopters(changed, dates, marked);
    for (int i : marked) {
        derived_.lanesCache.remove(i);
        derived_.headCache.remove(i);
    }
    readEvents();
    derived_.breaksStale = true;
    for (int i : marked) derived_.heights[i] = heightOf(i);
    changedLines_ = marked;
    rebuildCells(marked, dates, {});
    return true;
}

// Whether the lines built hold every change: a new extra duty's activity, event kind or stay
// place needs new lines.
bool RosterBoardModel::linesCover(const QList<const SyncRecord*>& changed) const
{
    const QList<BoardLine>& lines = derived_.lines;
    QSet<QString> stayPlaces;
    QSet<QString> eventKinds;
    for (const BoardLine& l : lines) {
        if (l.kind == BoardLine::Kind::stay) stayPlaces.insert(l.placeId);
        if (l.kind == BoardLine::Kind::event) eventKinds.insert(l.eventKind);
    }
    for (const SyncRecord* rec : changed) {
        if (rec->type == QLatin1String("roster") && rec->flag("extra")) {
            const QString act = rec->str("activityId").value_or(QString());
            const bool known = std::any_of(lines.begin(), lines.end(), [&](const BoardLine& l) {
                return l.kind == BoardLine::Kind::shift && l.extra && l.activity && l.activity->id() == act;
            });
            if (!known) return false;
        } else if (rec->type == QLatin1String("rosterEvent")) {
            if (!rec->isDeleted() && !eventKinds.contains(rec->str("kind").value_or(QString()))) return false;
        } else if (rec->type == QLatin1String("dayStatus")) {
            for (const auto& e : rec->fields())
                if (e.key.startsWith(u"s.") && e.value.v.is_string() && !stayPlaces.contains(textOf(e.value.v).value_or(QString())))
                    return false;
        }
    }
    return true;
}

// The lines and dates each changed record shows on.
void RosterBoardModel::markChangedLines(const QList<const SyncRecord*>& changed, QSet<QString>& dates, QSet<int>& marked) const
{
    const QList<BoardLine>& lines = derived_.lines;
    const auto markAvailAndStay = [&] {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::avail || lines[i].kind == BoardLine::Kind::stay) marked.insert(i);
    };
    // Of the availability lines only the unassigned people follow the rosters; day states,
    // wishes and stays come from other records (rule warnings are recomputed on their own).
    const auto markUnassigned = [&] {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::avail && lines[i].avail == Avail::unassigned) marked.insert(i);
    };
    for (const SyncRecord* rec : changed) {
        dates.insert(rec->str("date").value_or(QString()));
        if (rec->type == QLatin1String("roster")) {
            const QString act = rec->str("activityId").value_or(QString());
            const bool extra = rec->flag("extra");
            const Shift shift = parseShift(rec->str("shift").value_or(QString()));
            for (int i = 0; i < lines.size(); ++i) {
                const BoardLine& l = lines[i];
                if (l.kind != BoardLine::Kind::shift || !l.activity || l.activity->id() != act) continue;
                if (extra ? l.extra : (!l.extra && l.shift == shift)) marked.insert(i);
            }
            markUnassigned();
        } else if (rec->type == QLatin1String("teamRoster")) {
            const QString base = rec->str("baseId").value_or(QString());
            const auto category = tryParseRosterCategory(rec->str("category").value_or(QString()));
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].kind == BoardLine::Kind::team && lines[i].teamKey == base && category &&
                    lines[i].category == *category)
                    marked.insert(i);
            markUnassigned();
        } else if (rec->type == QLatin1String("rosterEvent")) {
            const QString kind = rec->str("kind").value_or(QString());
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].kind == BoardLine::Kind::event && lines[i].eventKind == kind) marked.insert(i);
        } else {
            markAvailAndStay();
        }
    }
}

// A roster change can move a helicopter's arrival to a later day of the window; only
// rosters that name a helicopter, or named one (a cleared field keeps its stamp), or that
// were removed, make or unmake moves.
void RosterBoardModel::markMovedHelicopters(const QList<const SyncRecord*>& changed, QSet<QString>& dates, QSet<int>& marked)
{
    const QList<BoardLine>& lines = derived_.lines;
    const bool rostersChanged = std::any_of(changed.begin(), changed.end(), [](const SyncRecord* rec) {
        return rec->type == QLatin1String("roster") && (rec->field(u"helicopterId") || rec->field(u"heliAt") || rec->isDeleted());
    });
    if (!rostersChanged || derived_.movesWindow.isEmpty()) return;
    const QHash<QString, HeliMove> before = derived_.moves;
    setMoves(movesOfWindow());
    QSet<QString> keys;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (derived_.moves.value(it.key()) != *it) keys.insert(it.key());
    for (auto it = derived_.moves.cbegin(); it != derived_.moves.cend(); ++it)
        if (!before.contains(it.key())) keys.insert(it.key());
    for (const QString& key : keys) {
        const HeliMove m = before.contains(key) ? before.value(key) : derived_.moves.value(key);
        dates.insert(m.date);
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::shift && !lines[i].extra && lines[i].shift == m.shift) marked.insert(i);
    }
}

void RosterBoardModel::rebuildCells(const QSet<int>& lines, const QSet<QString>& dates, const QSet<int>& days)
{
    QSet<int> nearDays;
    for (const QString& d : dates)
        if (const auto day = tryParseIsoDay(d)) {
            const int i = indexOf(*day);
            nearDays.insert(i - 1);
            nearDays.insert(i);
            nearDays.insert(i + 1);
        }
    QList<qint64> rebuild;
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        const int line = static_cast<int>(it.key() / 1048576);
        const int day = static_cast<int>(it.key() % 1048576);
        bool again = days.contains(day);
        if (!again && lines.contains(line)) {
            const BoardLine& l = derived_.lines[line];
            again = !(l.kind == BoardLine::Kind::avail && l.avail == Avail::unassigned) || nearDays.contains(day);
        }
        if (again) rebuild.append(it.key());
    }
    for (qint64 k : rebuild) {
        cells_[k] = cell(static_cast<int>(k / 1048576), static_cast<int>(k % 1048576));
        repaint_.insert(k);
    }
}

QSet<qint64> RosterBoardModel::takeRepaint()
{
    QSet<qint64> out;
    out.swap(repaint_);
    return out;
}

double RosterBoardModel::totalHeight() const
{
    double h = 0;
    for (double v : derived_.heights) h += v;
    return h;
}

double RosterBoardModel::lineTop(int line) const
{
    double top = 0;
    for (int i = 0; i < line && i < derived_.heights.size(); ++i) top += derived_.heights[i];
    return top;
}

// --- Lines -----------------------------------------------------------------------------------

QList<BoardLine> RosterBoardModel::buildLines()
{
    const RosterPart tab = inputs_.tab;
    QList<BoardLine> out;
    if (tab == RosterPart::office) rbm::appendOfficeLines(out);
    if (RosterParts::shifts(tab)) appendShiftLines(out);
    if (tab == RosterPart::overview) rbm::appendOfficeLines(out);
    if (!inputs_.reviewing && !out.isEmpty()) {
        appendEventLines(out);
        out.append(rbm::headingLine(QStringLiteral("Availability")));
        for (Avail a : allAvails) {
            if ((tab == RosterPart::helicopter) != (a == Avail::maintenance)) continue;
            BoardLine l;
            l.kind = BoardLine::Kind::avail;
            l.avail = a;
            out.append(l);
        }
        appendStayLines(out);
    }

    // Folding: a folded heading stays, its lines go.
    QList<BoardLine> shown;
    bool folded = false;
    for (const BoardLine& l : out) {
        if (l.isHeading()) {
            folded = inputs_.closed.contains(l.sectionKey());
            shown.append(l);
        } else if (!folded) {
            shown.append(l);
        }
    }

    const RosterView& view = inputs_.view;
    if (!view.personId && !view.group && !view.heliId) return shown;
    return busyLines(shown);
}

// Activities with an extra duty somewhere in the window, in one pass.
QSet<QString> RosterBoardModel::activitiesWithExtras() const
{
    static const RecordIndexSpec& rostersByDate = RecordIndexSpec::field(Roster::recordType, QStringLiteral("date"));
    QSet<QString> withExtras;
    for (const SyncRecord* rec : lookup_.indexedIn(rostersByDate, days_.first(), days_.last())) {
        if (rec->isDeleted() || !rec->flag("extra")) continue;
        const QString date = rec->str("date").value_or(QString());
        if (date >= days_.first() && date <= days_.last()) withExtras.insert(rec->str("activityId").value_or(QString()));
    }
    return withExtras;
}

// Each base the view shows, with a line per activity and shift, the extra duties and, on the
// maintenance tab, the base's maintenance.
void RosterBoardModel::appendShiftLines(QList<BoardLine>& out) const
{
    const QSet<QString> withExtras = activitiesWithExtras();
    for (const Base& base : Lookups::bases(lookup_)) {
        if (!inputs_.view.showsBase(base.id())) continue;
        const QList<Activity> activities = Lookups::activities(lookup_, {.baseId = base.id()});
        if (activities.isEmpty()) continue;
        BoardLine h;
        h.kind = BoardLine::Kind::baseHeading;
        h.baseId = base.id();
        h.text = base.name();
        out.append(h);
        for (const Activity& a : activities) {
            for (Shift s : a.shifts()) {
                BoardLine l;
                l.kind = BoardLine::Kind::shift;
                l.activity = a;
                l.shift = s;
                out.append(l);
            }
            if (withExtras.contains(a.id())) {
                BoardLine l;
                l.kind = BoardLine::Kind::shift;
                l.activity = a;
                l.shift = Shift::day;
                l.extra = true;
                out.append(l);
            }
        }
        if (inputs_.tab == RosterPart::maintenance) {
            BoardLine l;
            l.kind = BoardLine::Kind::team;
            l.category = RosterCategory::maintenance;
            l.teamKey = base.id();
            l.text = QStringLiteral("Base maintenance");
            out.append(l);
        }
    }
}

// The meetings first, then the other event kinds by name, the simulators and the aircraft.
void RosterBoardModel::appendEventLines(QList<BoardLine>& out) const
{
    out.append(rbm::headingLine(QStringLiteral("Events")));
    out.append(rbm::eventLine(QStringLiteral("meeting")));
    QSet<QString> kinds;
    for (const RosterEvent& e : derived_.events) kinds.insert(e.kind());
    if (inputs_.brushEvent) kinds.insert(*inputs_.brushEvent);
    QList<std::pair<QString, QString>> named;
    for (const QString& k : kinds)
        if (k != QLatin1String("meeting") && !RosterEventKind::isHangar(k) && !k.isEmpty())
            named.append({RosterEventLookups::eventName(lookup_, k), k});
    std::sort(named.begin(), named.end());
    for (const auto& [name, k] : named) out.append(rbm::eventLine(k));

    out.append(rbm::headingLine(QStringLiteral("Simulators")));
    for (const Simulator& s : HangarLookups::simulators(lookup_)) out.append(rbm::eventLine(RosterEventKind::simulator(s.id())));
    const QList<Aircraft> aircraft = HangarLookups::aircraftList(lookup_);
    if (!aircraft.isEmpty()) {
        out.append(rbm::headingLine(QStringLiteral("Aircraft")));
        for (const Aircraft& a : aircraft) out.append(rbm::eventLine(RosterEventKind::aircraft(a.id())));
    }
}

// A line per place someone stays at in the window, by name; one empty line when there is none.
void RosterBoardModel::appendStayLines(QList<BoardLine>& out) const
{
    out.append(rbm::headingLine(QStringLiteral("Stay")));
    QHash<QString, QString> places;
    for (const QString& day : days_) {
        const SyncRecord* rec = lookup_.get(Ids::dayStatus(day));
        if (!rec || rec->isDeleted()) continue;
        for (const auto& e : rec->fields()) {
            if (!e.key.startsWith(u"s.") || !e.value.v.is_string()) continue;
            const QString id = textOf(e.value.v).value_or(QString());
            if (places.contains(id)) continue;
            if (const auto place = StayLookups::stayPlace(lookup_, id)) places.insert(id, place->name);
        }
    }
    QList<std::pair<QString, QString>> sorted;
    for (auto it = places.cbegin(); it != places.cend(); ++it) sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end());
    if (sorted.isEmpty()) sorted.append({QString(), QString()});
    for (const auto& [name, id] : sorted) {
        BoardLine l;
        l.kind = BoardLine::Kind::stay;
        l.placeId = id;
        l.text = name;
        out.append(l);
    }
}

// With a person, group or helicopter chosen: the busy lines, and the headings of sections that
// keep a line or are folded.
QList<BoardLine> RosterBoardModel::busyLines(const QList<BoardLine>& shown)
{
    QList<BoardLine> kept;
    int headingAt = -1;
    bool headingFolded = false;
    bool sectionBusy = false;
    const auto closeSection = [&] {
        if (headingAt >= 0 && !headingFolded && !sectionBusy) kept.removeAt(headingAt);
    };
    for (const BoardLine& l : shown) {
        if (l.isHeading()) {
            closeSection();
            headingAt = static_cast<int>(kept.size());
            headingFolded = inputs_.closed.contains(l.sectionKey());
            sectionBusy = false;
            kept.append(l);
        } else if (busy(l)) {
            sectionBusy = true;
            kept.append(l);
        }
    }
    closeSection();
    return kept;
}

// --- People ----------------------------------------------------------------------------------

std::optional<Person> RosterBoardModel::user(const QString& id) const
{
    const SyncRecord* rec = lookup_.get(id);
    if (!rec || rec->type != Person::recordType) return std::nullopt;
    return Person(*rec);
}

bool RosterBoardModel::passes(const Person& person) const { return inputs_.view.shows(person); }

bool RosterBoardModel::inTab(const Person& person) const
{
    if (const auto known = inTab_.constFind(person.id()); known != inTab_.constEnd()) return *known;
    const QList<RosterCategory> tab = RosterParts::categories(inputs_.tab);
    bool in = false;
    for (RosterCategory c : PersonRosterCategories::rosterCategories(person))
        if (tab.contains(c)) in = true;
    inTab_.insert(person.id(), in);
    return in;
}

Person RosterBoardModel::guestPerson(const RosterGuest& guest)
{
    const auto found = guestIndex_.constFind(guest.id + u'|' + guest.name);
    if (found != guestIndex_.constEnd()) return Person(guestRecords_[*found]);
    guestRecords_.push_back(guest.personRecord());
    guestIndex_.insert(guest.id + u'|' + guest.name, static_cast<int>(guestRecords_.size() - 1));
    return Person(guestRecords_.back());
}

QList<Person> RosterBoardModel::peopleOf(const BoardLine& line, const QString& date) const
{
    QList<Person> out;
    if (!line.activity) return out;
    if (line.extra) {
        if (inputs_.view.heliId || inputs_.tab == RosterPart::helicopter) return out;
        for (const Roster& r : Lookups::extrasOn(lookup_, date, line.activity->id()))
            for (const QString& id : r.people())
                if (const auto p = user(id); p && passes(*p)) out.append(*p);
        return out;
    }
    const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
    if (!inputs_.view.showsShift(roster ? &*roster : nullptr) || inputs_.tab == RosterPart::helicopter || !roster) return out;
    QList<std::pair<int, Person>> ranked;
    for (const QString& id : roster->people()) {
        const auto p = user(id);
        if (!p || !passes(*p)) continue;
        if (inputs_.tab != RosterPart::overview && !inTab(*p)) continue;
        ranked.append({rbm::slotRank(roster->slotOf(id)), *p});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rank, p] : ranked) out.append(p);
    return out;
}

QList<Person> RosterBoardModel::proposedOf(const BoardLine& line, const QString& date) const
{
    QList<Person> out;
    if (!inputs_.reviewing || !draft_ || !line.activity || line.extra) return out;
    const auto entry = draft_->entry(line.activity->id(), date, line.shift);
    if (!entry) return out;
    for (const QString& id : entry->people)
        if (const auto p = user(id); p && passes(*p)) out.append(*p);
    return out;
}

QList<Person> RosterBoardModel::teamOf(const BoardLine& line, const QString& date) const
{
    QList<Person> out;
    const auto team = TeamRosterLookups::teamRoster(lookup_, line.category, line.teamKey, date);
    if (!team) return out;
    for (const QString& id : team->people())
        if (const auto p = user(id); p && passes(*p)) out.append(*p);
    std::stable_sort(out.begin(), out.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
    return out;
}

QList<Person> RosterBoardModel::guestsOf(const QString& placeId, const QString& date) const
{
    if (placeId.isEmpty()) return {};
    return filtered(StayLookups::guestsOn(lookup_, placeId, date));
}

QList<Person> RosterBoardModel::filtered(const QList<Person>& people) const
{
    QList<Person> out;
    for (const Person& p : people)
        if (passes(p)) out.append(p);
    return out;
}

QStringList RosterBoardModel::eventPeople(const RosterEvent& event) const
{
    QStringList out;
    for (const QString& id : event.people())
        if (const auto p = user(id); p && passes(*p)) out.append(id);
    return out;
}

std::optional<RosterEvent> RosterBoardModel::eventOf(const QString& kind, const QString& date) const
{
    const auto found = derived_.eventsByKey.constFind(kind + u'|' + date);
    if (found == derived_.eventsByKey.constEnd()) return std::nullopt;
    return *found;
}

QList<Person> RosterBoardModel::availAll(Avail avail, const QString& date) const
{
    QList<Person> out;
    // Each name made once, not once per comparison.
    const auto byName = [](QList<Person>& list) { sortByKey(list, [](const Person& p) { return p.fullName(); }); };
    switch (avail) {
    case Avail::off:
    case Avail::standby:
    case Avail::travelling: {
        const auto status = DayStatusLookups::dayStatus(lookup_, date);
        if (!status || status->isDeleted()) return out;
        for (const QString& id : status->peopleIn(*stateOf(avail))) {
            const auto p = user(id);
            if (!p || !p->active() || !inTab(*p)) continue;
            out.append(*p);
        }
        byName(out);
        return out;
    }
    case Avail::mustOff:
    case Avail::preferOff:
        for (const Person& p : staff().wishingOff(date, avail == Avail::mustOff))
            if (inTab(p)) out.append(p);
        return out;
    case Avail::unassigned:
        for (const Person& p : staff().on(date, RosterParts::categories(inputs_.tab)))
            if (inputs_.unassignedFilter.isEmpty() || std::any_of(inputs_.unassignedFilter.begin(), inputs_.unassignedFilter.end(),
                                                                  [&](PeopleGroup g) { return p.inGroup(g); }))
                out.append(p);
        return out;
    case Avail::maintenance: return out;
    }
    return out;
}

const DayStatusLookups::UnassignedPeople& RosterBoardModel::staff() const
{
    if (!staff_) staff_ = std::make_shared<const DayStatusLookups::UnassignedPeople>(lookup_);
    return *staff_;
}

const QList<Person>& RosterBoardModel::availOf(Avail avail, const QString& date)
{
    const QString k = key(avail) + u'|' + date;
    auto found = derived_.availCache.find(k);
    if (found == derived_.availCache.end()) found = derived_.availCache.insert(k, filtered(availAll(avail, date)));
    return *found;
}

QList<Seat> RosterBoardModel::seatsOn(int index, const QString& date)
{
    QList<Seat> out;
    if (index < 0 || index >= derived_.lines.size()) return out;
    const BoardLine& line = derived_.lines[index];
    switch (line.kind) {
    case BoardLine::Kind::shift: {
        if (line.extra || !line.activity) return out;
        const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
        for (const Person& p : peopleOf(line, date))
            out.append(Seat{p, std::nullopt, roster ? roster->slotOf(p.id()) : std::nullopt});
        if (roster && inputs_.tab == RosterPart::overview && inputs_.view.isEmpty())
            for (const RosterGuest& g : roster->guests()) out.append(Seat{guestPerson(g), std::nullopt, std::nullopt});
        if (inputs_.reviewing && draft_) {
            const auto entry = draft_->entry(line.activity->id(), date, line.shift);
            for (const Person& p : proposedOf(line, date)) {
                std::optional<TeamSlot> slot;
                if (entry)
                    for (const TeamMember& m : entry->team)
                        if (m.personId == p.id()) {
                            slot = m.slot;
                            break;
                        }
                out.append(Seat{p, entry, slot});
            }
        }
        return out;
    }
    case BoardLine::Kind::team:
        for (const Person& p : teamOf(line, date)) out.append(Seat{p, std::nullopt, std::nullopt});
        return out;
    case BoardLine::Kind::event: {
        const auto event = eventOf(line.eventKind, date);
        if (!event) return out;
        for (const QString& id : eventPeople(*event))
            if (const auto p = user(id)) out.append(Seat{*p, std::nullopt, std::nullopt});
        return out;
    }
    case BoardLine::Kind::stay:
        for (const Person& p : guestsOf(line.placeId, date)) out.append(Seat{p, std::nullopt, std::nullopt});
        return out;
    case BoardLine::Kind::avail:
        if (line.avail == Avail::unassigned || line.avail == Avail::maintenance) return out;
        for (const Person& p : availOf(line.avail, date)) out.append(Seat{p, std::nullopt, std::nullopt});
        return out;
    default: return out;
    }
}

bool RosterBoardModel::busy(const BoardLine& line)
{
    const RosterView& view = inputs_.view;
    if (view.heliId && line.kind != BoardLine::Kind::shift) return false;
    if (view.personId && line.kind == BoardLine::Kind::avail && line.avail == Avail::unassigned) return false;
    for (const QString& date : days_) {
        switch (line.kind) {
        case BoardLine::Kind::stay:
            if (!guestsOf(line.placeId, date).isEmpty()) return true;
            break;
        case BoardLine::Kind::event:
            if (const auto e = eventOf(line.eventKind, date); e && !eventPeople(*e).isEmpty()) return true;
            break;
        case BoardLine::Kind::team:
            if (!teamOf(line, date).isEmpty()) return true;
            break;
        case BoardLine::Kind::shift:
            if (!peopleOf(line, date).isEmpty() || !proposedOf(line, date).isEmpty()) return true;
            break;
        case BoardLine::Kind::avail:
            if (line.avail == Avail::maintenance) return false;
            if (!availOf(line.avail, date).isEmpty()) return true;
            break;
        default: return false;
        }
    }
    return false;
}

// --- Rows ------------------------------------------------------------------------------------

QList<TeamSlot> RosterBoardModel::rolesOf(const BoardLine& line) const
{
    if (inputs_.tab != RosterPart::overview || line.kind != BoardLine::Kind::shift || line.extra || !line.activity) return {};
    using T = TeamSlot;
    if (line.activity->category() == ActivityCategory::hems)
        return {T::captain, T::copilot, T::technician, T::medic, T::nurse, T::alpineRescuer, T::other};
    return {T::captain, T::copilot, T::other};
}

bool RosterBoardModel::laned(const BoardLine& line) const
{
    switch (line.kind) {
    case BoardLine::Kind::shift: return !line.extra;
    case BoardLine::Kind::team:
    case BoardLine::Kind::event:
    case BoardLine::Kind::stay: return true;
    case BoardLine::Kind::avail: return line.avail != Avail::unassigned && line.avail != Avail::maintenance;
    default: return false;
    }
}

QList<HeliMove> RosterBoardModel::movesOfWindow() const
{
    if (days_.isEmpty()) return {};
    return HeliMoves::of(lookup_, days_.first(), days_.last());
}

void RosterBoardModel::setMoves(QList<HeliMove> moves)
{
    derived_.moves.clear();
    for (const HeliMove& m : moves) derived_.moves.insert(m.key() + u'|' + m.heliId, m);
    derived_.moveList = std::move(moves);
}

void RosterBoardModel::readMovesOfWindow()
{
    const QString window = days_.isEmpty() ? QString() : days_.first() + u'|' + days_.last();
    if (derived_.movesWindow == window) return;
    setMoves(movesOfWindow());
    derived_.movesWindow = window;
}

QList<HeliMove> RosterBoardModel::moves()
{
    if (!RosterParts::helicopters(inputs_.tab)) return {};
    readMovesOfWindow();
    return derived_.moveList;
}

std::optional<HeliMove> RosterBoardModel::arrivingMove(const QString& date, Shift shift, const QString& heliId)
{
    readMovesOfWindow();
    const auto it = derived_.moves.constFind(HeliMoves::shiftKey(date, shift) + u'|' + heliId);
    if (it == derived_.moves.constEnd()) return std::nullopt;
    return *it;
}

int RosterBoardModel::headLines(int index)
{
    const auto found = derived_.headCache.constFind(index);
    if (found != derived_.headCache.constEnd()) return *found;
    const BoardLine& line = derived_.lines[index];
    int n = 0;
    if (line.kind == BoardLine::Kind::shift && !line.extra) {
        if (!rolesOf(line).isEmpty()) n = 1;
        else if (inputs_.tab == RosterPart::helicopter && line.activity)
            for (const QString& date : days_) {
                const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
                if (roster && roster->helicopterId()) {
                    n = 1;
                    break;
                }
            }
    } else if (line.kind == BoardLine::Kind::event) {
        for (const RosterEvent& e : derived_.events) {
            if (e.kind() != line.eventKind) continue;
            n = std::max(n, e.groups().isEmpty() ? 1 : 2);
        }
    }
    derived_.headCache.insert(index, n);
    return n;
}

double RosterBoardModel::headHeight(int index)
{
    const BoardLine& line = derived_.lines[index];
    return headLines(index) * (line.kind == BoardLine::Kind::shift ? 16.0 : 22.0);
}

const QList<DayLanes>& RosterBoardModel::lanes(int index)
{
    auto found = derived_.lanesCache.find(index);
    if (found != derived_.lanesCache.end()) return *found;
    const BoardLine& line = derived_.lines[index];
    QList<DayLanes> all;
    all.reserve(days_.size());
    if (line.kind == BoardLine::Kind::avail && line.avail == Avail::off) {
        // Everyone off on any day keeps one lane across the window.
        QList<QList<Seat>> perDay;
        QHash<QString, Person> persons;
        for (const QString& date : days_) {
            perDay.append(seatsOn(index, date));
            for (const Seat& s : perDay.last()) persons.insert(s.person.id(), s.person);
        }
        QList<Person> sorted = persons.values();
        sortByKey(sorted, [](const Person& p) { return std::pair(p.fullName(), p.id()); });
        QHash<QString, int> laneOf;
        for (int i = 0; i < sorted.size(); ++i) laneOf.insert(sorted[i].id(), i);
        for (const QList<Seat>& seats : perDay) {
            DayLanes day(sorted.size());
            for (const Seat& s : seats) day[laneOf.value(s.person.id())] = s;
            all.append(day);
        }
    } else {
        const QList<TeamSlot> roles = rolesOf(line);
        const int r = static_cast<int>(roles.size());
        DayLanes yesterday;
        for (const QString& date : days_) {
            const QList<Seat> seats = seatsOn(index, date);
            QHash<QString, int> freeYesterday;
            for (int k = r; k < yesterday.size(); ++k)
                if (yesterday[k]) freeYesterday.insert(yesterday[k]->key(), k);
            DayLanes today(std::max<qsizetype>(yesterday.size(), r));
            QList<Seat> queue;
            for (const Seat& s : seats) {
                if (r > 0) {
                    const int k = static_cast<int>(roles.indexOf(s.slot.value_or(TeamSlot::other)));
                    if (k >= 0 && !today[k]) {
                        today[k] = s;
                        continue;
                    }
                }
                const auto y = freeYesterday.constFind(s.key());
                if (y != freeYesterday.constEnd() && *y < today.size() && !today[*y]) {
                    today[*y] = s;
                    continue;
                }
                queue.append(s);
            }
            for (const Seat& s : queue) {
                int k = r;
                while (k < today.size() && today[k]) ++k;
                if (k < today.size()) today[k] = s;
                else today.append(s);
            }
            while (today.size() > r && !today.last()) today.removeLast();
            all.append(today);
            yesterday = today;
        }
    }
    return *derived_.lanesCache.insert(index, all);
}

int RosterBoardModel::laneCount(int index)
{
    int n = std::max(1, static_cast<int>(rolesOf(derived_.lines[index]).size()));
    for (const DayLanes& d : lanes(index)) n = std::max(n, static_cast<int>(d.size()));
    return n;
}

double RosterBoardModel::heightOf(int index)
{
    const BoardLine& line = derived_.lines[index];
    if (line.kind == BoardLine::Kind::baseHeading) return 26;
    if (line.kind == BoardLine::Kind::textHeading) return 28;
    if (line.kind == BoardLine::Kind::avail && inputs_.closed.contains(line.availKey())) return 27;
    if (laned(line)) return headHeight(index) + std::clamp(laneCount(index), 1, 40) * kLane + 5;
    int c = 0;
    double unit = kLane;
    if (line.kind == BoardLine::Kind::avail && line.avail == Avail::maintenance) {
        unit = 18;
        for (const QString& date : days_)
            if (const auto s = DayStatusLookups::dayStatus(lookup_, date); s && !s->isDeleted())
                c = std::max(c, static_cast<int>(s->maintenance().size()));
    } else if (line.kind == BoardLine::Kind::avail) {
        for (const QString& date : days_) {
            int n = static_cast<int>(availOf(Avail::unassigned, date).size());
            if (inputs_.unassignedFilter.isEmpty()) n = std::min(n, 4);
            c = std::max(c, n);
        }
    } else if (line.activity) {
        for (const QString& date : days_) {
            int n = 0;
            for (const Roster& r : Lookups::extrasOn(lookup_, date, line.activity->id())) n += 1 + static_cast<int>(r.people().size());
            c = std::max(c, n);
        }
    }
    return std::clamp(c, 1, 40) * unit + 5;
}

// --- Cells -----------------------------------------------------------------------------------

const CellContent& RosterBoardModel::cachedCell(int line, int day)
{
    const qint64 k = cellKey(line, day);
    auto found = cells_.find(k);
    if (found == cells_.end()) found = cells_.insert(k, cell(line, day));
    return *found;
}

void RosterBoardModel::refreshCell(int line, int day)
{
    const qint64 k = cellKey(line, day);
    auto found = cells_.find(k);
    if (found == cells_.end()) return;
    *found = cell(line, day);
    repaint_.insert(k);
}

void RosterBoardModel::faceChip(CellChip& chip, const Person& person, const Roster* roster,
                                const std::optional<DraftEntry>& proposed, const QString& date) const
{
    Q_UNUSED(date);
    chip.personId = person.id();
    chip.guest = RosterGuest::isGuestId(person.id());
    chip.colour = person.color();
    chip.proposed = proposed.has_value();
    std::optional<TeamSlot> slot;
    std::optional<RosterTime> time;
    if (proposed) {
        for (const TeamMember& m : proposed->team)
            if (m.personId == person.id()) {
                slot = m.slot;
                break;
            }
        chip.phone = proposed->phone == person.id();
    } else if (roster) {
        slot = roster->slotOf(person.id());
        chip.phone = roster->phoneUserId() == person.id();
        time = RosterPersonTimes::timeOf(*roster, person.id());
    }
    if (time) chip.time = rbm::shownTime(*time);
    QStringList lines;
    if (slot) lines.append(label(*slot));
    if (chip.phone) lines.append(QStringLiteral("base phone"));
    if (time) lines.append(time->label());
    if (chip.proposed) lines.append(QStringLiteral("proposed"));
    chip.tip = lines.isEmpty() ? person.fullName() : person.fullName() + QStringLiteral(" · ") + lines.join(QStringLiteral(" · "));
    chip.tipLines = lines;
}

void RosterBoardModel::laneChips(CellContent& content, int index, int day, const Roster* roster)
{
    const BoardLine& line = derived_.lines[index];
    const QList<DayLanes>& all = lanes(index);
    if (day < 0 || day >= all.size()) return;
    const DayLanes& today = all[day];
    const DayLanes* before = day > 0 ? &all[day - 1] : nullptr;
    const DayLanes* after = day + 1 < all.size() ? &all[day + 1] : nullptr;
    const QString date = days_[day];
    const bool marks = line.kind != BoardLine::Kind::event && line.kind != BoardLine::Kind::stay;
    for (int k = 0; k < today.size(); ++k) {
        if (!today[k]) continue;
        const Seat& seat = *today[k];
        CellChip chip;
        chip.lane = k;
        chip.seatKey = seat.key();
        chip.joinLeft = before && k < before->size() && (*before)[k] && (*before)[k]->key() == seat.key();
        chip.joinRight = after && k < after->size() && (*after)[k] && (*after)[k]->key() == seat.key();
        faceChip(chip, seat.person, line.kind == BoardLine::Kind::shift ? roster : nullptr, seat.proposal, date);
        if (!(chip.joinLeft && chip.joinRight)) chip.code = rosterCode(seat.person);
        chip.erasing = !erasing_.isEmpty() && erasing_.contains(QStringLiteral("%1|%2|%3").arg(index).arg(day).arg(k));
        if (marks) {
            for (const RuleBreak& b : breaksOf(seat.person.id(), date)) chip.breaks.append(b.rule.description() + u'\n' + b.text);
            if (!chip.guest)
                if (const auto place = StayLookups::stayOf(lookup_, seat.person.id(), date))
                    if (const auto p = StayLookups::stayPlace(lookup_, *place)) chip.stay = p->name;
        }
        content.chips.append(chip);
    }
}

CellContent RosterBoardModel::cell(int index, int day)
{
    CellContent c;
    if (index < 0 || index >= derived_.lines.size() || day < 0 || day >= days_.size()) return c;
    const BoardLine& line = derived_.lines[index];
    const QString date = days_[day];
    c.heading = line.isHeading();
    c.textHeading = line.kind == BoardLine::Kind::textHeading;
    if (c.heading) return c;
    c.today = date == todayIso_;
    c.weekend = dayAt(day).dayOfWeek() >= 6;
    c.past = date < todayIso_;

    switch (line.kind) {
    case BoardLine::Kind::shift:
        if (!line.activity) break;
        if (line.extra) extraDutiesCell(c, line, date);
        else shiftCell(c, index, day, line, date);
        break;
    case BoardLine::Kind::event:
        eventCell(c, line, date);
        laneChips(c, index, day, nullptr);
        break;
    case BoardLine::Kind::team:
    case BoardLine::Kind::stay: laneChips(c, index, day, nullptr); break;
    case BoardLine::Kind::avail: availCell(c, index, day, line, date); break;
    default: break;
    }
    return c;
}

// The extra duties of the day, each its time then its people.
void RosterBoardModel::extraDutiesCell(CellContent& c, const BoardLine& line, const QString& date)
{
    int row = 0;
    for (const Roster& r : Lookups::extrasOn(lookup_, date, line.activity->id())) {
        c.texts.append({row++, r.shiftLabel()});
        for (const QString& id : r.people())
            if (const auto p = user(id)) {
                CellChip chip;
                chip.lane = row++;
                faceChip(chip, *p, &r, std::nullopt, date);
                chip.code = rosterCode(*p);
                c.chips.append(chip);
            }
    }
}

// A shift: its helicopter (and whether it arrives from another base), its route, its line trips
// and the people in their lanes.
void RosterBoardModel::shiftCell(CellContent& c, int index, int day, const BoardLine& line, const QString& date)
{
    const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
    std::optional<HeliMove> move;
    if (roster && RosterParts::helicopters(inputs_.tab)) {
        move = arrivingMoveFor(*roster, line, date);
        c.arrivingMove = move.has_value();
    }
    if (headLines(index) > 0 && roster) {
        c.heliTag = HeliTag::of(lookup_, roster, move, dayWidth_ < 60);
        if (c.heliTag) c.headTip = c.heliTag->tooltip();
    }
    if (const auto route = RosterRoute::routeOf(lookup_, roster)) c.routeTip = RouteMark::tipOf(*route);
    // The types are read only for the few shifts that carry line trips.
    if (roster && !roster->record().list("lineTrips").empty()) {
        QMap<QString, LineRoute> types;
        for (const LineRoute& t : LineTypeLookups::lineTypes(lookup_, {.removed = true})) types.insert(t.id, t);
        c.lineTrips = LinePlanner::rosterTrips(*roster, types);
        if (!c.lineTrips.isEmpty()) c.followsLine = LinePlanner::isFollowing(*roster);
    }
    laneChips(c, index, day, roster ? &*roster : nullptr);
}

// A helicopter of the shift that arrives from another base for it (tabs with helicopters).
std::optional<HeliMove> RosterBoardModel::arrivingMoveFor(const Roster& roster, const BoardLine& line, const QString& date)
{
    QStringList helis;
    if (const auto own = roster.helicopterId()) helis.append(*own);
    for (const HeliTime& change : RosterHelicopterTimes::helicopterTimes(roster))
        if (!helis.contains(change.helicopterId)) helis.append(change.helicopterId);
    std::optional<HeliMove> move;
    for (const QString& heli : helis) {
        move = arrivingMove(date, line.shift, heli);
        if (move && move->toBaseId == line.activity->record().str(u"baseId").value_or(QString())) break;
        move.reset();
    }
    return move;
}

// An event of the day: its colour, time or note mark, and the groups it is for with their count.
void RosterBoardModel::eventCell(CellContent& c, const BoardLine& line, const QString& date)
{
    const auto event = eventOf(line.eventKind, date);
    if (!event) return;
    c.eventColour = RosterEventLookups::eventColor(lookup_, line.eventKind);
    const QString time = event->record().str("time").value_or(QString());
    c.headText = !time.isEmpty() ? time : (!event->note().isEmpty() ? QStringLiteral("✎") : QString());
    QStringList tip{RosterEventLookups::eventName(lookup_, event->kind())};
    if (!time.isEmpty()) tip.append(time);
    if (!event->note().isEmpty()) tip.append(event->note());
    c.headTip = tip.join(u'\n');
    if (event->groups().isEmpty()) return;
    QStringList names;
    for (const QString& g : event->groups()) names.append(RosterEventLookups::eventGroupName(lookup_, g));
    const int n = static_cast<int>(RosterEventLookups::attendeesOf(lookup_, *event).size());
    c.groupsText = compact() ? QString::number(n) : names.join(QStringLiteral(", ")) + QStringLiteral(" · ") + QString::number(n);
    QStringList groupsTip{names.join(QStringLiteral(", ")) + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" people")};
    for (const Person& p : RosterEventLookups::attendeesOf(lookup_, *event)) groupsTip.append(p.fullName());
    c.groupsTip = groupsTip.join(u'\n');
}

// An availability line: the helicopters in maintenance, a count while folded, the unassigned
// people, or the people in their lanes.
void RosterBoardModel::availCell(CellContent& c, int index, int day, const BoardLine& line, const QString& date)
{
    const bool folded = inputs_.closed.contains(line.availKey());
    if (line.avail == Avail::maintenance) {
        const auto status = DayStatusLookups::dayStatus(lookup_, date);
        const QStringList helis = status && !status->isDeleted() ? status->maintenance() : QStringList();
        if (folded) {
            if (!helis.isEmpty()) c.count = QString::number(helis.size());
            return;
        }
        int row = 0;
        for (const QString& id : helis)
            if (const auto h = Lookups::helicopter(lookup_, id))
                c.tags.append({row++, HeliTag{.label = h->registration(), .maintenance = true, .small = dayWidth_ < 60}});
        return;
    }
    if (folded) {
        const int n = static_cast<int>(availOf(line.avail, date).size());
        if (n > 0) c.count = QString::number(n);
        return;
    }
    if (line.avail == Avail::unassigned) unassignedCell(c, date);
    else laneChips(c, index, day, nullptr);
}

// The unassigned people: three and "+n more", or all of them while a filter chooses them.
void RosterBoardModel::unassignedCell(CellContent& c, const QString& date)
{
    const QList<Person> people = availOf(Avail::unassigned, date);
    const bool all = !inputs_.unassignedFilter.isEmpty();
    const int shown = all ? static_cast<int>(people.size()) : std::min<int>(3, static_cast<int>(people.size()));
    for (int k = 0; k < shown; ++k) {
        CellChip chip;
        chip.lane = k;
        faceChip(chip, people[k], nullptr, std::nullopt, date);
        chip.seatKey = people[k].id();
        chip.code = rosterCode(people[k]);
        for (const RuleBreak& b : breaksOf(people[k].id(), date)) chip.breaks.append(b.rule.description() + u'\n' + b.text);
        c.chips.append(chip);
    }
    // The names behind "+n more" are listed when its tooltip is asked for.
    if (!all && people.size() > 3) c.more = QStringLiteral("+%1 more").arg(people.size() - 3);
}

// --- Hit test --------------------------------------------------------------------------------

std::optional<BoardHit> RosterBoardModel::cellAt(QPointF position, double scrollX, double scrollY) const
{
    if (position.x() < labelWidth_ || position.y() < kHeaderHeight) return std::nullopt;
    const int day = static_cast<int>(std::floor((position.x() - labelWidth_ + scrollX) / dayWidth_));
    if (day < 0 || day >= days_.size()) return std::nullopt;
    double top = kHeaderHeight - scrollY;
    for (int i = 0; i < derived_.heights.size(); ++i) {
        const double h = derived_.heights[i];
        if (position.y() >= top && position.y() < top + h) return BoardHit{days_[day], day, i, position.y() - top};
        top += h;
    }
    return std::nullopt;
}

std::optional<BoardHit> RosterBoardModel::hit(QPointF position, double scrollX, double scrollY, BrushKind brush) const
{
    auto found = cellAt(position, scrollX, scrollY);
    if (!found || brush == BrushKind::flightPlan) return found;
    const BoardLine& line = derived_.lines[found->line];
    const bool heli = brush == BrushKind::helicopter;
    bool reach = false;
    switch (line.kind) {
    case BoardLine::Kind::shift: reach = !line.extra; break;
    case BoardLine::Kind::team:
    case BoardLine::Kind::event: reach = !heli; break;
    case BoardLine::Kind::avail:
        if (line.avail == Avail::maintenance) reach = heli;
        else if (stateOf(line.avail)) reach = !heli;
        break;
    default: break;
    }
    if (!reach) return std::nullopt;
    return found;
}

std::optional<CellChip> RosterBoardModel::chipAt(int line, int day, double y)
{
    if (line < 0 || line >= derived_.lines.size()) return std::nullopt;
    const BoardLine& l = derived_.lines[line];
    const double top = laned(l) ? headHeight(line) + 2 : 2;
    const int row = static_cast<int>(std::floor((y - top) / kLane));
    for (const CellChip& chip : cachedCell(line, day).chips)
        if (chip.lane == row) return chip;
    return std::nullopt;
}

// --- Tooltips --------------------------------------------------------------------------------

// The places match RosterGrid's painting of the cell.
QString RosterBoardModel::tipAt(int index, int day, QPointF at)
{
    if (index < 0 || index >= derived_.lines.size() || day < 0 || day >= days_.size()) return {};
    const CellContent& c = cachedCell(index, day);
    if (c.heading) return {};
    const double w = dayWidth_;
    const double hh = headHeight(index);
    if (!c.routeTip.isEmpty() && QRectF(w - 15, 2, 13, 13).contains(at)) return c.routeTip;
    if (hh > 0 && c.eventColour) {
        if (QRectF(1.5, 2, w - 3, 19).contains(at)) return c.headTip;
        if (!c.groupsText.isEmpty() && QRectF(1.5, 24, w - 3, 19).contains(at)) return c.groupsTip;
    } else if (hh > 0 && c.heliTag && QRectF(2, 1, w - 4, hh).contains(at)) {
        return c.headTip;
    }
    const double top = 2 + (laned(derived_.lines[index]) ? hh : 0);
    for (const CellChip& chip : c.chips) {
        const double right = w - (chip.joinRight ? 0 : 1.5);
        const double boxTop = top + chip.lane * kLane;
        if (!chip.breaks.isEmpty() && QRectF(right - 12, boxTop - 2, 13, 13).contains(at)) return chip.breaks.join(QStringLiteral("\n\n"));
        if (!chip.stay.isEmpty() && QRectF(right - (chip.breaks.isEmpty() ? 11 : 24), boxTop + 21 - 9, 11, 11).contains(at))
            return QStringLiteral("Stays at ") + chip.stay;
    }
    if (!c.more.isEmpty() && QRectF(0, top + 3 * kLane, w, kLane).contains(at)) {
        const QList<Person>& people = availOf(Avail::unassigned, days_[day]);
        QStringList names;
        for (qsizetype k = 3; k < people.size(); ++k) names.append(people[k].fullName());
        return names.join(u'\n');
    }
    for (const auto& [row, tag] : c.tags)
        if (QRectF(QPointF(2, 2 + row * 18), HeliTagPaint::size(tag, w - 4)).contains(at)) return tag.tooltip();
    return {};
}

QString RosterBoardModel::labelHint(int index) const
{
    if (index < 0 || index >= derived_.lines.size()) return {};
    const BoardLine& line = derived_.lines[index];
    if (line.kind == BoardLine::Kind::stay && line.placeId.isEmpty())
        return QStringLiteral("Where people stay shows here. In Edit roster: right-click a person on a day, or pick a stay from the list on the brush.");
    if (line.kind != BoardLine::Kind::shift || !line.activity) return {};
    if (line.extra) return line.activity->displayName() + QStringLiteral(" · Extra duties");
    QString hint = line.activity->displayName() + QStringLiteral(" · ") + label(line.shift) + QStringLiteral(" shift");
    if (const auto window = line.activity->shiftWindowLabel(line.shift)) hint += QStringLiteral(" · ") + *window;
    return hint;
}
