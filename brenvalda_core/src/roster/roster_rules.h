#pragma once

#include "model/number.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roles.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

// What a roster rule limits; the index is the order.
enum class RosterRuleKind { maxInARow, restPerDuty };

inline constexpr std::array allRosterRuleKinds{RosterRuleKind::maxInARow, RosterRuleKind::restPerDuty};

QString key(RosterRuleKind kind);
QString label(RosterRuleKind kind);
std::optional<RosterRuleKind> tryParseRosterRuleKind(QStringView key);

// One company rule on duty days; the list lives in the settings field "rosterRules".
struct RosterRule {
    QString id;
    RosterRuleKind kind = RosterRuleKind::maxInARow;
    // maxInARow: the most duty days in a row; restPerDuty: rest days owed per duty day.
    Number number = 1;
    // Empty: every crew member (anybody with a roster category other than office).
    QList<UserRole> roles;
    bool active = true;
    bool standbyIsDuty = false;
    bool hangarIsDuty = true;
    bool restOnlyOff = false;

    // nullopt unless a map with a rule kind, a non-empty text id and a number above 0; role
    // keys that name no role are dropped.
    static std::optional<RosterRule> fromJson(const Json& value);
    // "id", "kind", "number", then only what differs from a plain rule.
    JsonObject toJson() const;
    // "max7" and "rest1".
    static QList<RosterRule> defaults();
    // The defaults when the settings record or its "rosterRules" is missing; else the rules
    // of the stored list that read (a stored empty list: no rules).
    static QList<RosterRule> of(const SyncRecord* settings);
    // A rule the rules screen adds: a random id, 7 days in a row or 1 day of rest.
    static RosterRule newRule(RosterRuleKind kind);

    struct Changes {
        std::optional<Number> number;
        std::optional<QList<UserRole>> roles;
        std::optional<bool> active;
        std::optional<bool> standbyIsDuty;
        std::optional<bool> hangarIsDuty;
        std::optional<bool> restOnlyOff;
    };
    // The same rule (id and kind) with the given fields replaced.
    RosterRule copyWith(const Changes& changes) const;
    // "No more than 7 duty days in a row (the crews)".
    QString description() const;
    bool appliesTo(const Person& person) const;

    bool operator==(const RosterRule&) const = default;
};

// A day on which a person's roster breaks a rule, with the reason shown.
struct RuleBreak {
    RosterRule rule;
    QString personId;
    QString date;
    QString text;

    bool operator==(const RuleBreak&) const = default;
};

namespace RosterRuleLookups {

QList<RosterRule> rosterRules(const RecordLookup& lookup);

// The breaks of the active rules on the days from `from` to `to` (ISO days, both included),
// by person, rule and day. Runs are followed from 45 days before to 45 days after the range.
// extraDuty adds duty days as person id + "|" + ISO day (the proposals of a draft).
QList<RuleBreak> ruleBreaks(const RecordLookup& lookup, const QString& from, const QString& to,
                            const QSet<QString>& extraDuty = {});

} // namespace RosterRuleLookups
