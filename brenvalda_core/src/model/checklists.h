#pragma once

#include "model/duty.h"
#include "model/entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Helicopter;
class Person;
class RecordLookup;

// How a section is worked.
enum class ChecklistMode { doVerify, challengeResponse, reference };
// What ticking a line starts.
enum class ChecklistTrigger { engineStart, engineShutdown, fmsSetup };
// The crew kind a checklist is written for; any's key is the empty text.
enum class ChecklistCrew { any, multi, single };
// Who uses a checklist.
enum class ChecklistAudience { crew, instructor, examiner };
enum class ChecklistDiscipline { pilot, maintenance };
enum class ChecklistKind { normal, abnormal };

inline constexpr std::array allChecklistModes{ChecklistMode::doVerify, ChecklistMode::challengeResponse, ChecklistMode::reference};
inline constexpr std::array allChecklistTriggers{ChecklistTrigger::engineStart, ChecklistTrigger::engineShutdown,
                                                 ChecklistTrigger::fmsSetup};
inline constexpr std::array allChecklistCrews{ChecklistCrew::any, ChecklistCrew::multi, ChecklistCrew::single};
inline constexpr std::array allChecklistAudiences{ChecklistAudience::crew, ChecklistAudience::instructor,
                                                  ChecklistAudience::examiner};
inline constexpr std::array allChecklistDisciplines{ChecklistDiscipline::pilot, ChecklistDiscipline::maintenance};
inline constexpr std::array allChecklistKinds{ChecklistKind::normal, ChecklistKind::abnormal};

QString key(ChecklistMode mode);
QString label(ChecklistMode mode);
QString key(ChecklistTrigger trigger);
QString label(ChecklistTrigger trigger);
// The text shown with the trigger.
QString hint(ChecklistTrigger trigger);
QString key(ChecklistCrew crew);
QString label(ChecklistCrew crew);
QString key(ChecklistAudience audience);
QString label(ChecklistAudience audience);
QString key(ChecklistDiscipline discipline);
QString label(ChecklistDiscipline discipline);
QString key(ChecklistKind kind);
QString label(ChecklistKind kind);

// Readers of the stored keys; a value that is no text reads as absent.
ChecklistMode parseChecklistMode(const Json& value);
std::optional<ChecklistTrigger> parseChecklistTrigger(const Json& value);
// The empty text never matches any.
ChecklistCrew parseChecklistCrew(const Json& value);
ChecklistAudience parseChecklistAudience(const Json& value);
ChecklistDiscipline parseChecklistDiscipline(const Json& value);
ChecklistKind parseChecklistKind(const Json& value);

// The crew kind of a duty from its commander and copilot seats: one filled gives single,
// both multi; nullopt without a duty or with neither.
std::optional<ChecklistCrew> checklistCrewOf(const std::optional<Duty>& duty);

// A box on the cockpit picture, in fractions of the picture's width and height.
struct CockpitArea {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    QString label;

    // nullopt unless a map with four finite numbers whose clamped box is at least 0.002 wide
    // and high.
    static std::optional<CockpitArea> fromJson(const Json& value);
    // The numbers rounded to 4 decimals; "label" only when not empty.
    JsonObject toJson() const;
    bool operator==(const CockpitArea&) const = default;
};

size_t qHash(const CockpitArea& area, size_t seed = 0);

// One line of a checklist section.
struct ChecklistItem {
    static inline const QString flagFirst = QStringLiteral("first");
    static inline const QString flagExtPower = QStringLiteral("extpwr");
    static inline const QString flagTcm = QStringLiteral("tcm");
    static inline const QString flagInfo = QStringLiteral("info");

    QString id;
    // The check, trimmed.
    QString text;
    // The expected answer or setting.
    QString value;
    // The role that does the line; nullopt means anybody.
    std::optional<QString> role;
    QString note;
    QString group;
    // The known flags, each once, in text order.
    QStringList flags;
    std::optional<ChecklistTrigger> trigger;
    // At most 8.
    QList<CockpitArea> areas;

    // nullopt unless a map with a valid "id" (Checklists::cleanId).
    static std::optional<ChecklistItem> fromJson(const Json& value);
    JsonObject toJson() const;
    bool has(const QString& flag) const { return flags.contains(flag); }
    bool isHoist() const;
    ChecklistItem copyWith(QList<CockpitArea> newAreas) const;
    bool operator==(const ChecklistItem&) const = default;
};

// A section of a checklist with its lines, only the first line of each id.
struct ChecklistSection {
    QString id;
    // Trimmed; "" when absent.
    QString title;
    ChecklistMode mode = ChecklistMode::doVerify;
    QString note;
    QString chapter;
    QString source;
    // Pages of the checklist's document, each at least 1.
    QList<int> pages;
    QList<ChecklistItem> items;

    // nullopt unless a map with a valid "id".
    static std::optional<ChecklistSection> fromJson(const Json& value);
    JsonObject toJson() const;

    // A copy with the given parts replaced; id and pages stay.
    struct Changes {
        std::optional<QString> title;
        std::optional<ChecklistMode> mode;
        std::optional<QString> note;
        std::optional<QString> chapter;
        std::optional<QString> source;
        std::optional<QList<ChecklistItem>> items;
    };
    ChecklistSection copyWith(const Changes& changes) const;
    bool operator==(const ChecklistSection&) const = default;
};

// A crew role that lines can be assigned to.
struct ChecklistRole {
    QString id;
    // The id when the stored name is blank.
    QString name;

    static std::optional<ChecklistRole> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const ChecklistRole&) const = default;
};

// A checklist (record type "checklist", id "checklist:" + key).
class Checklist : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("checklist");
    static QString newIdFrom(const QString& key) { return QStringLiteral("checklist:") + key; }

    std::optional<QString> typeId() const { return nonEmpty("typeId"); }
    std::optional<QString> helicopterId() const { return nonEmpty("helicopterId"); }
    std::optional<QString> document() const { return nonEmpty("document"); }
    // A number, or a text with a decimal comma or point, cut to a whole number.
    std::optional<qint64> documentSize() const { return record().whole("documentSize"); }
    QString edition() const { return text("edition"); }
    QString caution() const { return trimmed("caution"); }
    ChecklistKind kind() const;
    ChecklistDiscipline discipline() const;
    ChecklistCrew crew() const;
    ChecklistAudience audience() const;

    // The sections of the list "sections" that read, only the first of each id, in order.
    QList<ChecklistSection> sections() const;
    std::optional<ChecklistSection> section(const QString& id) const;
    // The roles that read, the first of each id; "pf" and "pm" when none is left.
    QList<ChecklistRole> roles() const;
    std::optional<ChecklistRole> role(const QString& id) const;
    // Power checks are recorded from these.
    bool isPowerCheck() const { return id().endsWith(QStringLiteral("-power")); }
};

// The ticks and options of the checklists of one duty (record type "checklistRun", id
// "checklistRun:" + the duty id). Every tick and option is its own field so that ticks from
// several devices merge field by field.
struct ChecklistTick {
    QString by;
    // In UTC.
    QDateTime at;

    // nullopt unless a map with a text "by" and an "at" that reads as a date-time.
    static std::optional<ChecklistTick> fromJson(const Json& value);
    JsonObject toJson() const;
};

class ChecklistRun : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("checklistRun");
    static inline const QString optFirstFlight = QStringLiteral("firstFlight");
    static inline const QString optExtPower = QStringLiteral("extPower");
    static inline const QString optHoist = QStringLiteral("hoist");
    // The line id of the tick of a section that has no line to count.
    static inline const QString wholeSection = QStringLiteral("all");
    // How long a tick counts.
    static constexpr qint64 tickLifeMs = 12LL * 3600 * 1000;

    static QString idFor(const QString& dutyId) { return QStringLiteral("checklistRun:") + dutyId; }
    static QString optKey(const QString& name) { return QStringLiteral("opt.") + name; }
    static QString tickKey(const QString& checklistId, const QString& sectionId, const QString& lineId);
    static QString sectionPrefix(const QString& checklistId, const QString& sectionId);
    static QString checklistPrefix(const QString& checklistId);

    // The stored boolean; true when absent or not a boolean.
    bool option(const QString& name) const;
    // The tick when it was made at most 12 hours before now (later ones count too).
    std::optional<ChecklistTick> tick(const QString& checklistId, const QString& sectionId, const QString& lineId,
                                      const QDateTime& now) const;
    // The keys starting with the prefix that hold a value, in field order.
    QStringList tickKeys(const QString& prefix) const;
};

struct ChecklistProgress {
    int done = 0;
    int total = 0;
    bool operator==(const ChecklistProgress&) const = default;
};

namespace Checklists {

// The trimmed text when it has 1 to 64 characters, each an ASCII letter, digit, "_" or "-".
std::optional<QString> cleanId(const Json& value);
// The id without a leading "checklist:"; other ids unchanged.
QString keyPart(const QString& checklistId);
// A new section or line id: microseconds since the epoch in base 36 and a two-character
// base-36 counter, so that ids of one microsecond differ.
QString newPartId();
// The disciplines whose checklists a person sees, pilot first.
QList<ChecklistDiscipline> disciplinesOf(const Person& person);
// False only when the settings hold the boolean false under "checklistsShowWho".
bool showWho(const RecordLookup& lookup);
bool hasHoist(const Checklist& checklist);

// The lines shown under the run's options (all on without a run).
QList<ChecklistItem> visibleItems(const ChecklistSection& section, const std::optional<ChecklistRun>& run);
// Whether the section is shown under the run's hoist option.
bool sectionShown(const ChecklistSection& section, const std::optional<ChecklistRun>& run);
ChecklistProgress progress(const Checklist& checklist, const ChecklistSection& section,
                           const std::optional<ChecklistRun>& run, const QDateTime& now);

} // namespace Checklists

namespace ChecklistLookups {

// The named, not removed checklists by order, then lower-case name.
QList<Checklist> checklists(const RecordLookup& lookup);
// The checklist with that id unless removed, named or not.
std::optional<Checklist> checklist(const RecordLookup& lookup, const std::optional<QString>& id);
// The type's checklists, then the helicopter's own, each in list order.
QList<Checklist> checklistsFor(const RecordLookup& lookup, const Helicopter& helicopter,
                               std::optional<ChecklistKind> kind = std::nullopt,
                               std::optional<ChecklistDiscipline> discipline = std::nullopt);
// The type's checklists that are not bound to a helicopter.
QList<Checklist> checklistsOfType(const RecordLookup& lookup, const QString& typeId);
std::optional<ChecklistRun> checklistRun(const RecordLookup& lookup, const QString& dutyId);

} // namespace ChecklistLookups

namespace ChecklistRules {
// Makes and changes checklists (and places their items in the cockpit): the office.
bool canEdit(const std::optional<Person>& viewer);
} // namespace ChecklistRules
