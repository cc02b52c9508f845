#pragma once

// The fixed catalogue of the safety module's pages, grouped in sections, and the queries the
// pages run over the safety records: lists with their sort orders, the source of an action or
// hazard, the attention count of safety managers and the badge of each page.

#include "safety/safety_records.h"

#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;

enum class SmsSection { reports, policy, risk, promotion, assurance };
enum class SmsPageKind { occurrences, hazards, matrix, actions, entries, analysis };
enum class SmsChart {
    byCategory,
    byStatus,
    byTolerability,
    byMonth,
    tolerabilityByMonth,
    matrix,
    costByCategory,
    costByMonth,
    byBase,
    byHelicopter,
    kpis,
    actionsByStatus,
    trend
};

struct SmsPage;

namespace SmsSections {
QString key(SmsSection section);
QString title(SmsSection section);
// In Italian.
QString subtitle(SmsSection section);
// The four pillars in display order.
const QList<SmsSection>& pillars();
// The catalogue's pages of the section, in table order.
QList<SmsPage> pages(SmsSection section);
} // namespace SmsSections

// "SmsSection.risk" and the like.
QString toString(SmsSection value);
QString toString(SmsPageKind value);
QString toString(SmsChart value);

struct SmsPage {
    QString pageId;
    QString title;
    SmsSection section;
    SmsPageKind kind;
    std::optional<OccurrenceCategory> category = std::nullopt;
    // A report page without a category that lists closed reports too.
    bool allReports = false;
    QList<SmsChart> charts = {};
    bool exportable = false;

    static const QList<SmsPage>& catalogue();
    static std::optional<SmsPage> byId(const QString& id);
    static SmsPage ofCategory(OccurrenceCategory category);
    bool operator==(const SmsPage&) const = default;
};

namespace SmsRules {
// The safety office, creators and software specialists.
bool canManage(const Person& person);
} // namespace SmsRules

namespace SmsLookups {
// Intolerable, tolerable, acceptable with the unassessed, closed last; ties by title.
QList<Hazard> hazards(const RecordLookup& store);
std::optional<Hazard> hazard(const RecordLookup& store, const std::optional<QString>& id);
// Newest "date" first, then newest "reportedAt"; undated last.
QList<Occurrence> occurrences(const RecordLookup& store, std::optional<OccurrenceCategory> category = std::nullopt);
std::optional<Occurrence> occurrence(const RecordLookup& store, const std::optional<QString>& id);
struct ActionFilter {
    std::optional<QString> assigneeId;
    std::optional<QString> sourceId;
};
// Open before done, each by due date with undated last.
QList<SmsAction> smsActions(const RecordLookup& store, const ActionFilter& filter = {});
std::optional<SmsAction> smsAction(const RecordLookup& store, const std::optional<QString>& id);
// Newest "date" first.
QList<SmsEntry> smsEntries(const RecordLookup& store, const QString& pageId);
std::optional<SmsEntry> smsEntry(const RecordLookup& store, const std::optional<QString>& id);
// "Flight report: <title>", "Hazard: <title>", "A safety report" for a removed report, else "".
QString smsSourceLabel(const RecordLookup& store, const std::optional<QString>& id);
// Own open actions, new reports, others' overdue actions and hazards due for review; 0 for
// anyone who does not manage the module.
int smsAttention(const RecordLookup& store, const Person& person, const QString& day);
int smsPageCount(const RecordLookup& store, const SmsPage& page);
} // namespace SmsLookups
