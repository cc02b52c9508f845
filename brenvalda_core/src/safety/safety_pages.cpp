/*
 * Holds the fixed catalogue of safety pages and answers queries on the hazards, occurrences,
 * actions and entries behind them. The catalogue is built once, and each page's section, kind and
 * flags tell the other functions how to treat it: pages() picks by section, and smsPageCount()
 * chooses a query by kind. The queries share two templates, one listing the live records of a type
 * and one fetching a single record by id, and the list functions then filter and sort the result.
 * The attention count and the source label are built on these public queries, so they follow the
 * same rules on deleted records.
 */
#include "safety/safety_pages.h"

#include "model/person.h"
#include "model/record_lookup.h"

#include <algorithm>

namespace {

using SmsPagesSec = SmsSection;
using SmsPagesKind = SmsPageKind;
using SmsPagesChart = SmsChart;
using SmsPagesCat = OccurrenceCategory;

SmsPage smsPagesOf(const char* id, const char* title, SmsPagesSec section, SmsPagesKind kind)
{
    return SmsPage{QString::fromLatin1(id), QString::fromLatin1(title), section, kind};
}
// The category set here is what ofCategory() searches for and what limits smsPageCount() to one
// kind of report.
SmsPage smsPagesReport(const char* id, const char* title, SmsPagesCat category)
{
    SmsPage p = smsPagesOf(id, title, SmsPagesSec::reports, SmsPagesKind::occurrences);
    p.category = category;
    return p;
}
// Charts are kept in the order given, and a page is exportable only if the caller asks for it.
SmsPage smsPagesAnalysis(const char* id, const char* title, SmsPagesSec section, QList<SmsPagesChart> charts, bool exportable = false)
{
    SmsPage p = smsPagesOf(id, title, section, SmsPagesKind::analysis);
    p.charts = std::move(charts);
    p.exportable = exportable;
    return p;
}

// The order of insertion is the order in which pages() returns the pages of a section. The ids
// must stay unique, because byId() returns the first match, and stable, because entries name their
// page by this id. The first page also serves as the fallback of ofCategory().
QList<SmsPage> smsPagesBuild()
{
    QList<SmsPage> t;
    t << smsPagesReport("occ-camo", "CAMO", SmsPagesCat::camo) << smsPagesReport("occ-fatigue", "Fatigue", SmsPagesCat::fatigue)
      << smsPagesReport("occ-flight", "Flight", SmsPagesCat::flight) << smsPagesReport("occ-ground", "Ground", SmsPagesCat::ground)
      << smsPagesReport("occ-maintenance", "Maintenance", SmsPagesCat::maintenance)
      << smsPagesReport("occ-mandatory", "Mandatory (MOR)", SmsPagesCat::mandatory)
      << smsPagesReport("occ-voluntary", "Voluntary", SmsPagesCat::voluntary);
    // These pages differ only in id and title, so they share one loop; a page that needs charts or
    // flags is built separately.
    for (const auto& [id, title] : std::initializer_list<std::pair<const char*, const char*>>{
             {"policies", "Policies & Procedures"}, {"goals", "Goals & Objectives"}, {"org-chart", "Organization Chart"},
             {"documents", "Document Manager"}, {"regulations", "Applicable Regulations"},
             {"duties", "Duties & Requirements"}, {"erp", "Emergency Response Plan (ERP)"}})
        t << smsPagesOf(id, title, SmsPagesSec::policy, SmsPagesKind::entries);
    t << smsPagesOf("hazards", "Hazard Risk Register", SmsPagesSec::risk, SmsPagesKind::hazards)
      << smsPagesOf("assessment", "Risk Assessment", SmsPagesSec::risk, SmsPagesKind::matrix)
      << smsPagesAnalysis("data-export", "Data Analysis & Export", SmsPagesSec::risk,
                          {SmsPagesChart::byCategory, SmsPagesChart::byMonth, SmsPagesChart::byStatus}, true)
      << smsPagesOf("follow-up", "Follow-up Actions", SmsPagesSec::risk, SmsPagesKind::actions)
      << smsPagesOf("moc", "Management of Change", SmsPagesSec::risk, SmsPagesKind::entries)
      << smsPagesOf("proactive", "Proactive Risk Analysis", SmsPagesSec::risk, SmsPagesKind::entries)
      << smsPagesAnalysis("classification", "Classification Report", SmsPagesSec::risk,
                          {SmsPagesChart::byCategory, SmsPagesChart::byTolerability, SmsPagesChart::byStatus})
      << smsPagesAnalysis("risk-charts", "Risk Analysis Charts", SmsPagesSec::risk, {SmsPagesChart::matrix, SmsPagesChart::byTolerability})
      << smsPagesAnalysis("financial", "Risk Analysis Financial Charts", SmsPagesSec::risk,
                          {SmsPagesChart::costByCategory, SmsPagesChart::costByMonth})
      << smsPagesAnalysis("trending", "Risk Impact Trending Charts", SmsPagesSec::risk, {SmsPagesChart::tolerabilityByMonth})
      << smsPagesOf("safety-reports", "Safety Reports", SmsPagesSec::risk, SmsPagesKind::occurrences);
    // Built as a variable because smsPagesOf() takes no flags. Setting allReports makes
    // smsPageCount() include closed reports, which it leaves out for "safety-reports".
    SmsPage db = smsPagesOf("report-db", "Safety Report Database", SmsPagesSec::risk, SmsPagesKind::occurrences);
    db.allReports = true;
    db.exportable = true;
    t << db;
    t << smsPagesOf("gap", "Gap Analysis", SmsPagesSec::assurance, SmsPagesKind::entries)
      << smsPagesAnalysis("exposure", "Risk Exposure", SmsPagesSec::assurance, {SmsPagesChart::byBase, SmsPagesChart::byHelicopter})
      << smsPagesOf("safety-case", "Safety Case Manager", SmsPagesSec::assurance, SmsPagesKind::entries)
      << smsPagesOf("training", "Training & Qualifications", SmsPagesSec::assurance, SmsPagesKind::entries)
      << smsPagesOf("drills", "Emergency Drills", SmsPagesSec::assurance, SmsPagesKind::entries)
      << smsPagesAnalysis("kpi", "KPI Trend Monitor", SmsPagesSec::assurance, {SmsPagesChart::kpis, SmsPagesChart::byMonth})
      << smsPagesOf("osha", "OSHA 300", SmsPagesSec::assurance, SmsPagesKind::entries)
      << smsPagesAnalysis("performance", "Performance Monitor", SmsPagesSec::assurance, {SmsPagesChart::kpis, SmsPagesChart::actionsByStatus})
      << smsPagesAnalysis("predictive", "Predictive Analysis", SmsPagesSec::assurance, {SmsPagesChart::trend})
      << smsPagesOf("vendors", "Vendor Management", SmsPagesSec::assurance, SmsPagesKind::entries);
    for (const auto& [id, title] : std::initializer_list<std::pair<const char*, const char*>>{
             {"letter", "All Employee Letter"}, {"communication", "Internal Safety Communication"},
             {"lessons", "Lessons Learned Library"}, {"board", "Message Board"}, {"newsletters", "Newsletters"},
             {"surveys", "Surveys"}, {"tests", "Tests"}})
        t << smsPagesOf(id, title, SmsPagesSec::promotion, SmsPagesKind::entries);
    t << smsPagesAnalysis("fleet", "Aircraft/Vehicle Dashboard", SmsPagesSec::promotion, {SmsPagesChart::byHelicopter})
      << smsPagesOf("ern", "Emergency Response Notif.", SmsPagesSec::promotion, SmsPagesKind::entries)
      << smsPagesOf("meetings", "Meeting Manager", SmsPagesSec::promotion, SmsPagesKind::entries);
    return t;
}

// The caller must pass the record type that belongs to View, since nothing here ties the two
// together. Results keep the order in which the store lists them, which the stable sorts below
// preserve among equals.
template <class View>
QList<View> smsPagesLive(const RecordLookup& store, const QString& type)
{
    QList<View> out;
    for (const SyncRecord* record : store.ofType(type))
        if (!record->isDeleted()) out.push_back(View(*record));
    return out;
}

template <class View>
std::optional<View> smsPagesOne(const RecordLookup& store, const std::optional<QString>& id, const QString& type)
{
    if (!id) return std::nullopt;
    const SyncRecord* record = store.get(*id);
    // The store is searched by id alone, so the type is checked before wrapping; otherwise the id
    // of a hazard could come back as an occurrence. No id, an unknown id and a deleted record all
    // give nullopt.
    if (!record || record->type != type || record->isDeleted()) return std::nullopt;
    return View(*record);
}

// Gives a higher number to what should be listed earlier: intolerable 2, tolerable 1, acceptable
// 0, closed -1. It relies on RiskTolerability being declared from least to most severe.
int smsPagesHazardRank(const Hazard& h)
{
    // Tested before the risk, so a closed hazard goes last even if its risk is intolerable.
    if (h.status() == HazardStatus::closed) return -1;
    const std::optional<RiskIndex> risk = h.current();
    // A hazard without a complete current risk ranks level with an acceptable one.
    return risk ? static_cast<int>(risk->tolerability()) : 0;
}

} // namespace

namespace SmsSections {

QString key(SmsSection section)
{
    switch (section) {
    case SmsSection::reports: return QStringLiteral("reports");
    case SmsSection::policy: return QStringLiteral("policy");
    case SmsSection::risk: return QStringLiteral("risk");
    case SmsSection::promotion: return QStringLiteral("promotion");
    case SmsSection::assurance: return QStringLiteral("assurance");
    }
    return {};
}

QString title(SmsSection section)
{
    switch (section) {
    case SmsSection::reports: return QStringLiteral("Safety reports");
    case SmsSection::policy: return QStringLiteral("Safety Policy");
    case SmsSection::risk: return QStringLiteral("Risk Management");
    case SmsSection::promotion: return QStringLiteral("Safety Promotion");
    case SmsSection::assurance: return QStringLiteral("Safety Assurance");
    }
    return {};
}

QString subtitle(SmsSection section)
{
    switch (section) {
    case SmsSection::reports: return QStringLiteral("Occurrences");
    case SmsSection::policy: return QStringLiteral("Politiche aziendali di sicurezza");
    case SmsSection::risk: return QStringLiteral("Gestione del rischio");
    case SmsSection::promotion: return QStringLiteral("Informative e divulgazione sulla sicurezza");
    case SmsSection::assurance: return QStringLiteral("Garanzia della sicurezza");
    }
    return {};
}

// The reports section is left out, so code that walks this list must handle it separately.
const QList<SmsSection>& pillars()
{
    static const QList<SmsSection> order{SmsSection::policy, SmsSection::risk, SmsSection::promotion, SmsSection::assurance};
    return order;
}

QList<SmsPage> pages(SmsSection section)
{
    QList<SmsPage> out;
    for (const SmsPage& p : SmsPage::catalogue())
        if (p.section == section) out << p;
    return out;
}

} // namespace SmsSections

QString toString(SmsSection value)
{
    return QStringLiteral("SmsSection.") + SmsSections::key(value);
}

QString toString(SmsPageKind value)
{
    // Indexed by the enum's numeric value, so the names must keep the order of the SmsPageKind
    // enumerators. A new kind needs its name at the same position, or the lookup shifts or runs
    // past the end.
    static const char* const names[]{"occurrences", "hazards", "matrix", "actions", "entries", "analysis"};
    return QStringLiteral("SmsPageKind.") + QString::fromLatin1(names[static_cast<int>(value)]);
}

QString toString(SmsChart value)
{
    // The same rule holds here for SmsChart.
    static const char* const names[]{"byCategory",     "byStatus",    "byTolerability", "byMonth", "tolerabilityByMonth",
                                     "matrix",         "costByCategory", "costByMonth", "byBase",  "byHelicopter",
                                     "kpis",           "actionsByStatus", "trend"};
    return QStringLiteral("SmsChart.") + QString::fromLatin1(names[static_cast<int>(value)]);
}

const QList<SmsPage>& SmsPage::catalogue()
{
    // Built on the first call and kept until the program ends, so references to the list stay
    // valid. C++ guarantees that the initialisation runs once, even with concurrent first calls.
    static const QList<SmsPage> table = smsPagesBuild();
    return table;
}

std::optional<SmsPage> SmsPage::byId(const QString& id)
{
    for (const SmsPage& p : catalogue())
        if (p.pageId == id) return p;
    return std::nullopt;
}

SmsPage SmsPage::ofCategory(OccurrenceCategory category)
{
    for (const SmsPage& p : catalogue())
        if (p.category == category) return p;
    // The fallback for a category without a page is the first catalogue entry, "occ-camo".
    return catalogue().front();
}

bool SmsRules::canManage(const Person& person)
{
    return person.isSafetyOffice() || person.hasRole(UserRole::creator) || person.hasRole(UserRole::softwareSpecialist);
}

namespace SmsLookups {

QList<Hazard> hazards(const RecordLookup& store)
{
    QList<Hazard> out = smsPagesLive<Hazard>(store, Hazard::recordType);
    std::stable_sort(out.begin(), out.end(), [](const Hazard& a, const Hazard& b) {
        const int ra = smsPagesHazardRank(a), rb = smsPagesHazardRank(b);
        // The highest rank comes first; within a rank, titles are compared without regard to case.
        if (ra != rb) return ra > rb;
        return a.title().toLower() < b.title().toLower();
    });
    return out;
}

std::optional<Hazard> hazard(const RecordLookup& store, const std::optional<QString>& id)
{
    return smsPagesOne<Hazard>(store, id, Hazard::recordType);
}

QList<Occurrence> occurrences(const RecordLookup& store, std::optional<OccurrenceCategory> category)
{
    QList<Occurrence> out;
    // Without a category every live occurrence is kept, whatever its status.
    for (const Occurrence& o : smsPagesLive<Occurrence>(store, Occurrence::recordType))
        if (!category || o.category() == *category) out << o;
    std::stable_sort(out.begin(), out.end(), [](const Occurrence& a, const Occurrence& b) {
        // A missing date becomes an empty text, which sorts after every real date in this
        // descending order. Dates are compared as text, so they need a form such as "2031-05-02",
        // where text order is date order. Reports of the same day are ordered by the time they
        // were reported, latest first.
        const QString da = a.record().str("date").value_or(QString()), db = b.record().str("date").value_or(QString());
        if (da != db) return da > db;
        return a.reportedAt() > b.reportedAt();
    });
    return out;
}

std::optional<Occurrence> occurrence(const RecordLookup& store, const std::optional<QString>& id)
{
    return smsPagesOne<Occurrence>(store, id, Occurrence::recordType);
}

QList<SmsAction> smsActions(const RecordLookup& store, const ActionFilter& filter)
{
    QList<SmsAction> out;
    for (const SmsAction& a : smsPagesLive<SmsAction>(store, SmsAction::recordType)) {
        // A filter field that is not set restricts nothing; with both set, an action must match
        // both.
        if (filter.sourceId && a.sourceId() != filter.sourceId) continue;
        if (filter.assigneeId && a.assigneeId() != filter.assigneeId) continue;
        out << a;
    }
    const auto dueKey = [](const SmsAction& a) {
        // An action without a due date sorts after the dated ones, because "9999" is greater as
        // text than a date such as "2031-05-02".
        return a.due().isEmpty() ? QStringLiteral("9999") : a.due();
    };
    std::stable_sort(out.begin(), out.end(), [&dueKey](const SmsAction& a, const SmsAction& b) {
        // Open actions come before done ones; the due date decides only within each group,
        // earliest first.
        if (a.done() != b.done()) return !a.done();
        return dueKey(a) < dueKey(b);
    });
    return out;
}

std::optional<SmsAction> smsAction(const RecordLookup& store, const std::optional<QString>& id)
{
    return smsPagesOne<SmsAction>(store, id, SmsAction::recordType);
}

QList<SmsEntry> smsEntries(const RecordLookup& store, const QString& pageId)
{
    QList<SmsEntry> out;
    for (const SmsEntry& e : smsPagesLive<SmsEntry>(store, SmsEntry::recordType))
        if (e.pageId() == pageId) out << e;
    std::stable_sort(out.begin(), out.end(), [](const SmsEntry& a, const SmsEntry& b) {
        // Newest date first, with undated entries at the end. Entries of the same date keep the
        // order of the store.
        return a.record().str("date").value_or(QString()) > b.record().str("date").value_or(QString());
    });
    return out;
}

std::optional<SmsEntry> smsEntry(const RecordLookup& store, const std::optional<QString>& id)
{
    return smsPagesOne<SmsEntry>(store, id, SmsEntry::recordType);
}

QString smsSourceLabel(const RecordLookup& store, const std::optional<QString>& id)
{
    if (!id || id->isEmpty()) return {};
    // The occurrence is tried before the hazard; since each lookup checks the record type, an id
    // can match only one of them.
    if (const std::optional<Occurrence> o = occurrence(store, id))
        return SafetyEnums::label(o->category()) + QStringLiteral(" report: ") + o->title();
    if (const std::optional<Hazard> h = hazard(store, id)) return QStringLiteral("Hazard: ") + h->title();
    // Reached when no live occurrence has this id, as when the record is not in the store or is
    // deleted. The prefix still shows that the source was a report, so a general label is given
    // instead of none. A hazard in the same position gets an empty label.
    if (id->startsWith(u"occurrence:")) return QStringLiteral("A safety report");
    return {};
}

// Adds up what waits for the person on the given day: actions, open occurrences and hazards due
// for review. Anyone who may not manage the safety module gets 0, even with actions assigned to
// them.
int smsAttention(const RecordLookup& store, const Person& person, const QString& day)
{
    if (!SmsRules::canManage(person)) return 0;
    int count = 0;
    for (const SmsAction& a : smsActions(store)) {
        const bool own = a.assigneeId() == person.id();
        // The person's own actions count until they are done, whatever their due date; those of
        // others count only when overdue. Two own actions not yet done, one of them late, and one
        // late action of a colleague make 3.
        if (own ? !a.done() : a.overdue(day)) ++count;
    }
    for (const Occurrence& o : occurrences(store))
        if (o.status() == OccurrenceStatus::open) ++count;
    for (const Hazard& h : hazards(store))
        if (h.reviewDue(day)) ++count;
    return count;
}

// Gives the number for a page by running the same query that lists its records, so it costs a full
// pass over that type, sorting included.
int smsPageCount(const RecordLookup& store, const SmsPage& page)
{
    switch (page.kind) {
    case SmsPageKind::occurrences: {
        // A category page counts closed reports too. The category is tested first, so allReports
        // has no effect on such a page.
        if (page.category) return static_cast<int>(occurrences(store, page.category).size());
        const QList<Occurrence> all = occurrences(store);
        if (page.allReports) return static_cast<int>(all.size());
        return static_cast<int>(std::count_if(all.begin(), all.end(),
                                              [](const Occurrence& o) { return o.status() != OccurrenceStatus::closed; }));
    }
    case SmsPageKind::hazards:
    // The matrix shares the count of the hazard register, which includes closed hazards and those
    // without a complete risk.
    case SmsPageKind::matrix: return static_cast<int>(hazards(store).size());
    case SmsPageKind::actions: {
        const QList<SmsAction> all = smsActions(store);
        // Only actions still to be done are counted, although smsActions() also returns the
        // finished ones.
        return static_cast<int>(std::count_if(all.begin(), all.end(), [](const SmsAction& a) { return !a.done(); }));
    }
    case SmsPageKind::entries: return static_cast<int>(smsEntries(store, page.pageId).size());
    // Analysis pages present charts rather than a list of records, so there is nothing to count.
    case SmsPageKind::analysis: return 0;
    }
    return 0;
}

} // namespace SmsLookups
