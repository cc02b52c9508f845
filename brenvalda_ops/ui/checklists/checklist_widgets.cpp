/*
 * Gives the checklist screens their writes to a helicopter's run, their texts, icons and colours,
 * and a few ready-styled widgets. The three writes all end in one patch of the run's record that
 * carries just the keys to change. The other functions leave the store alone: they work out a
 * value from what they are given, or return a new widget without a parent for the caller to place.
 */
#include "ui/checklists/checklist_widgets.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QLabel>
#include <QLocale>
#include <QScrollArea>

#include <algorithm>

namespace {

// The record id comes from the helicopter alone, so whoever writes for that helicopter patches the
// same run.
void checklistWidgetsRun(Repo& repo, const QString& helicopterId, const FieldChanges& changes)
{
    repo.patch(ChecklistRun::recordType, ChecklistRun::idFor(helicopterId), changes);
}

} // namespace

void ChecklistWrites::setTick(Repo& repo, const QString& helicopterId, const QString& checklistId,
                              const QString& sectionId, const QString& itemId, bool on)
{
    const std::optional<QString> user = repo.userId();
    // A tick records who made it, so without a user there is nothing to write.
    if (!user) return;
    const QString key = ChecklistRun::tickKey(checklistId, sectionId, itemId);
    // Unticking writes a null under the same key, just as clearTicks() does.
    const Json value = on ? Json(ChecklistTick{*user, checklistNow(repo)}.toJson()) : Json();
    checklistWidgetsRun(repo, helicopterId, FieldChanges{{key, value}});
}

void ChecklistWrites::clearTicks(Repo& repo, const QString& helicopterId, const QString& prefix)
{
    const auto run = checklistRunOf(repo, helicopterId);
    if (!run) return;
    const QStringList keys = run->tickKeys(prefix);
    // Returning here avoids a patch without changes.
    if (keys.isEmpty()) return;
    FieldChanges changes;
    for (const QString& key : keys) changes.set(key, Json());
    checklistWidgetsRun(repo, helicopterId, changes);
}

void ChecklistWrites::setChecklistOption(Repo& repo, const QString& helicopterId, const QString& option, bool value)
{
    // False is stored as a value of its own, not as the null that an untick writes.
    checklistWidgetsRun(repo, helicopterId, FieldChanges{{ChecklistRun::optKey(option), Json(value)}});
}

QDateTime checklistNow(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC); }

std::optional<ChecklistRun> checklistRunOf(const Repo& repo, const QString& helicopterId)
{
    return ChecklistLookups::checklistRun(repo, helicopterId);
}

QString tickTime(const QDateTime& time, const QDateTime& now)
{
    // Both times become local before their dates are compared, because the day changes at local
    // midnight: at 00:10 a tick from 23:58 already gets its weekday.
    const QDateTime local = toLocal(time);
    const QString hhmm = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == toLocal(now).date()) return hhmm;
    return shortWeekdayName(local.date().dayOfWeek()) + u' ' + hhmm;
}

QString shortPersonName(const std::optional<Person>& person)
{
    if (!person) return QStringLiteral("Someone");
    const QString first = person->firstName().trimmed();
    const QString last = person->lastName().trimmed();
    // The initial needs both names to be non-blank after trimming; with only one of them the full
    // name is used.
    if (!first.isEmpty() && !last.isEmpty()) return first.left(1) + QStringLiteral(". ") + last;
    return person->fullName();
}

QString configurationSummary(const std::optional<ChecklistRun>& run)
{
    // Without a run each option counts as on, giving "First flight of the day · External power ·
    // Hoist".
    const auto on = [&](const QString& name) { return !run || run->option(name); };
    return QStringList{on(ChecklistRun::optFirstFlight) ? QStringLiteral("First flight of the day") : QStringLiteral("Not first flight"),
                       on(ChecklistRun::optExtPower) ? QStringLiteral("External power") : QStringLiteral("No external power"),
                       on(ChecklistRun::optHoist) ? QStringLiteral("Hoist") : QStringLiteral("No hoist")}
        .join(QStringLiteral(" · "));
}

QString sectionIcon(const QString& title)
{
    // The first row with a match wins, so the order of the rows matters. "Engine shutdown" has to
    // meet "shutdown" before "engine", and "External power" has to meet the power row before
    // "external" in the search row.
    static const std::pair<const char*, QStringList> rows[] = {
        {"anchor", {"hoist", "winch"}},
        {"power_settings_new", {"shutdown", "shut down", "shut-down", "securing", "parking"}},
        {"settings", {"engine start", "start-up", "startup", "start up", "starting", "engine"}},
        {"bolt", {"external power", "ext power", "ext. power", "power", "battery", "electric"}},
        {"flight_takeoff", {"before takeoff", "before take-off", "takeoff", "take-off", "take off", "departure"}},
        {"flight_land", {"landing", "arrival"}},
        {"flight", {"cruise", "in flight", "en route", "enroute"}},
        {"trending_down", {"approach", "descent"}},
        {"trending_up", {"climb"}},
        {"local_gas_station", {"fuel"}},
        {"local_fire_department", {"fire", "smoke"}},
        {"dark_mode", {"nvg", "night"}},
        {"route", {"fms", "gps", "nav"}},
        {"search", {"exterior", "external", "walk", "pre-flight", "preflight", "pre flight", "inspection"}},
        {"airline_seat_recline_normal", {"cabin", "passenger", "pax", "briefing"}},
        {"dashboard", {"cockpit", "before start", "prestart", "pre-start", "interior"}},
        {"warning", {"emergency", "failure", "warning", "caution", "abnormal"}},
        {"settings_input_antenna", {"radio", "comm"}},
    };
    // The title is lowered, so words in the table must be lower case. They match inside longer
    // words too: "Navigation" contains "nav" and gets the route icon.
    const QString lower = title.toLower();
    for (const auto& [icon, words] : rows)
        for (const QString& word : words)
            if (lower.contains(word)) return QString::fromLatin1(icon);
    return QStringLiteral("checklist");
}

QColor sectionColor(const Checklist& checklist, const ChecklistSection& section, const QColor& muted)
{
    const ScreenColours& c = ScreenColours::now();
    // The tests go by rank: an abnormal checklist beats a hoist title, and a hoist title beats the
    // mode. The title has to contain HOIST in capitals.
    if (checklist.kind() == ChecklistKind::abnormal) return c.abnormal;
    if (section.title.contains(u"HOIST")) return c.checklistHoist;
    switch (section.mode) {
    case ChecklistMode::doVerify: return c.checklistDoVerify;
    case ChecklistMode::challengeResponse: return c.checklistChallenge;
    case ChecklistMode::reference: break;
    }
    return muted;
}

QColor checklistFlagColor(const ChecklistItem& item)
{
    const ScreenColours& c = ScreenColours::now();
    // An item with several flags gets one stripe colour, the first match in this order.
    if (item.has(ChecklistItem::flagFirst)) return c.checklistFirst;
    if (item.has(ChecklistItem::flagExtPower)) return c.checklistExtPower;
    if (item.has(ChecklistItem::flagTcm)) return c.checklistTcm;
    return {};
}

QLabel* checklistMuted(const QString& text, bool italic, bool small)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setProperty("muted", true);
    // A palette role instead of a fixed colour lets the text follow the palette in use.
    QString style = QStringLiteral("color: palette(placeholder-text);");
    if (italic) style += QStringLiteral(" font-style: italic;");
    if (small) style += QStringLiteral(" font-size: 11px;");
    label->setStyleSheet(style);
    return label;
}

// The step is given in points and scaled by 4/3 for a font sized in pixels, in whole numbers: 3
// adds 4 pixels, 2 adds 2 and 1 adds 1. The lower bound of 1 keeps a large negative step from
// giving a size Qt won't accept. A step of 0 leaves the size alone.
QLabel* checklistBold(const QString& text, int pointDelta)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    // The application's font is sized in pixels: it has no point size to add to.
    if (pointDelta && f.pixelSize() > 0) f.setPixelSize(std::max(1, f.pixelSize() + pointDelta * 4 / 3));
    else if (pointDelta) f.setPointSize(f.pointSize() + pointDelta);
    label->setFont(f);
    return label;
}

QScrollArea* checklistScroll(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content and deletes it along with itself.
    scroll->setWidget(content);
    return scroll;
}
