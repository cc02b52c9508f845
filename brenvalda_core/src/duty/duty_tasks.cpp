/*
 * Reads an activity's task texts and each person's ticks, both kept as flat record fields with
 * dotted names. DutyTasks::of parses the fields into tasks, and own and forRole filter its result.
 * key builds the names that of takes apart, so both must keep the order role, phase, id. add and
 * remove only return changes, which the caller has to apply.
 */
#include "duty/duty_tasks.h"

#include "model/enum_table.h"

#include <algorithm>
#include <chrono>

namespace {

struct Row {
    const char* key;
    const char* label;
};
// Must stay in the order of DutyPhase, because key and label pick their row by the enum value.
constexpr Row phaseRows[] = {{"before", "Before duty"}, {"during", "During duty"}, {"after", "After duty"}};

const QString taskPrefix = QStringLiteral("dutyTask.");

} // namespace

QString key(DutyPhase phase) { return QString::fromLatin1(phaseRows[EnumTable::row(phase)].key); }
QString label(DutyPhase phase) { return QString::fromLatin1(phaseRows[EnumTable::row(phase)].label); }
std::optional<DutyPhase> tryParseDutyPhase(QStringView key) { return EnumTable::byKey(key, allDutyPhases, phaseRows); }

QList<DutyTask> DutyTasks::of(const Activity& activity)
{
    QList<DutyTask> out;
    for (const auto& member : activity.record().withPrefix(taskPrefix)) {
        // The role is the first part here: "all.before.0abc" gives role "all", phase before and id
        // "0abc". Any further dots belong to the id and are joined back.
        const QStringList parts = toQString(std::string_view(member.key())).split(u'.');
        if (parts.size() < 3) continue;
        const auto text = jsonText(member.value());
        if (!text || text->trimmed().isEmpty()) continue;
        const auto phase = tryParseDutyPhase(parts[1]);
        if (!phase) continue;
        out.append(DutyTask{parts.mid(2).join(u'.'), *text, parts[0], *phase});
    }
    std::stable_sort(out.begin(), out.end(), [](const DutyTask& a, const DutyTask& b) { return a.id < b.id; });
    return out;
}

QList<DutyTask> DutyTasks::own(const Activity& activity, const QString& roleKey, DutyPhase phase)
{
    QList<DutyTask> out = of(activity);
    out.removeIf([&](const DutyTask& t) { return t.role != roleKey || t.phase != phase; });
    return out;
}

QList<DutyTask> DutyTasks::forRole(const Activity& activity, CrewRole role, DutyPhase phase)
{
    // The leading :: is needed, since DutyTasks::key hides the global key functions inside this
    // namespace.
    const QString roleKey = ::key(role);
    QList<DutyTask> out = of(activity);
    out.removeIf([&](const DutyTask& t) { return t.phase != phase || (t.role != u"all" && t.role != roleKey); });
    return out;
}

DutyPhase DutyTasks::phaseAt(const QDateTime& end, const QDateTime& now, const QDateTime& start)
{
    // The start counts as during and the end as after. The end comes first in the parameter list,
    // and swapped arguments would still compile.
    if (now < start) return DutyPhase::before;
    if (now < end) return DutyPhase::during;
    return DutyPhase::after;
}

bool DutyTasks::isDone(const Duty& duty, const QString& personId, const QString& taskId)
{
    return duty.record().flag(doneKey(personId, taskId));
}

QString DutyTasks::doneKey(const QString& personId, const QString& taskId)
{
    return QStringLiteral("taskDone.") + personId + u'.' + taskId;
}

QString DutyTasks::key(const QString& roleKey, DutyPhase phase, const QString& taskId)
{
    return taskPrefix + roleKey + u'.' + ::key(phase) + u'.' + taskId;
}

QString DutyTasks::newId()
{
    // Microseconds, not the milliseconds of QDateTime: two tasks added in one millisecond
    // must not share an id.
    using namespace std::chrono;
    return newIdAt(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

// The padding makes text order equal number order: unpadded, 36 ("10") would sort before 35 ("z").
// DutyTasks::of sorts by id and relies on this.
QString DutyTasks::newIdAt(qint64 microsSinceEpoch) { return QString::number(microsSinceEpoch, 36).rightJustified(12, u'0'); }

FieldChanges DutyTasks::add(const QString& roleKey, DutyPhase phase, const QString& text)
{
    return FieldChanges{{key(roleKey, phase, newId()), toJson(text.trimmed())}};
}

// Only the activity's field is cleared; ticks already stored on duties under doneKey stay.
FieldChanges DutyTasks::remove(const DutyTask& task) { return FieldChanges{{key(task.role, task.phase, task.id), nullptr}}; }
