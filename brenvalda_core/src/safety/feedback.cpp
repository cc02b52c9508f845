/*
 * Reads stored feedback records as typed reports and decides who may send, edit and answer them.
 * Kind and status are stored as text keys, and two tables translate these to enum values and
 * display labels by row position. The lookups take records from the store, skip deleted ones and
 * wrap the rest in FeedbackReport. They ask FeedbackRules who counts as a creator and use the
 * parsed status for ordering and counting.
 */
#include "safety/feedback.h"

#include <algorithm>

namespace {

struct FeedbackRow {
    const char* key;
    const char* label;
};
// Row order must match FeedbackKind, because the row index is cast to the enum and the enum
// indexes the table: "change" is row 1 and FeedbackKind::change is 1.
constexpr FeedbackRow feedbackKindRows[] = {{"bug", "Bug"}, {"change", "Change request"}};
// Same rule for FeedbackStatus: a new status needs its row at the same position, or key() and
// label() read the wrong row.
constexpr FeedbackRow feedbackStatusRows[] = {
    {"sent", "Sent"}, {"seen", "Seen"}, {"planned", "Planned"}, {"done", "Done"}, {"declined", "Not planned"}};

template <typename E, std::size_t N>
E feedbackParse(const Json& value, const FeedbackRow (&rows)[N], E fallback)
{
    const std::optional<QString> text = jsonText(value);
    // A missing, non-text or unknown value gives the fallback, so a report without a readable
    // status counts as sent.
    if (!text) return fallback;
    for (std::size_t i = 0; i < N; ++i)
        if (*text == QLatin1String(rows[i].key)) return static_cast<E>(i);
    return fallback;
}

} // namespace

FeedbackKind FeedbackEnums::parseKind(const Json& value) { return feedbackParse(value, feedbackKindRows, FeedbackKind::bug); }
FeedbackStatus FeedbackEnums::parseStatus(const Json& value)
{
    return feedbackParse(value, feedbackStatusRows, FeedbackStatus::sent);
}
QString FeedbackEnums::key(FeedbackKind v) { return QString::fromLatin1(feedbackKindRows[static_cast<int>(v)].key); }
QString FeedbackEnums::key(FeedbackStatus v) { return QString::fromLatin1(feedbackStatusRows[static_cast<int>(v)].key); }
QString FeedbackEnums::label(FeedbackKind v) { return QString::fromLatin1(feedbackKindRows[static_cast<int>(v)].label); }
QString FeedbackEnums::label(FeedbackStatus v) { return QString::fromLatin1(feedbackStatusRows[static_cast<int>(v)].label); }
bool FeedbackEnums::isOpen(FeedbackStatus s)
{
    return s == FeedbackStatus::sent || s == FeedbackStatus::seen || s == FeedbackStatus::planned;
}

QString FeedbackReport::title() const
{
    const QString t = trimmed("title");
    return t.isEmpty() ? QStringLiteral("Untitled") : t;
}

bool FeedbackRules::canReport(const Person& person)
{
    const QList<UserRole> roles = person.roles();
    // Having no role at all is enough to report. With roles, one other than coc suffices: {coc}
    // fails, {coc, creator} passes.
    return roles.isEmpty() || std::any_of(roles.begin(), roles.end(), [](UserRole r) { return r != UserRole::coc; });
}

bool FeedbackRules::canAnswer(const Person& person) { return person.hasRole(UserRole::creator); }

bool FeedbackRules::canEdit(const Person& person, const FeedbackReport& report)
{
    return report.authorId() == person.id() && report.status() == FeedbackStatus::sent;
}

QList<FeedbackReport> FeedbackLookups::feedbackFor(const RecordLookup& store, const Person& person, bool all)
{
    const bool creator = FeedbackRules::canAnswer(person);
    QList<FeedbackReport> out;
    for (const SyncRecord* rec : store.ofType(FeedbackReport::recordType)) {
        if (rec->isDeleted()) continue;
        const FeedbackReport report(*rec);
        // With `all` set, somebody who is not a creator gets an empty list, not their own reports.
        if (all ? creator : report.authorId() == person.id()) out.append(report);
    }
    std::stable_sort(out.begin(), out.end(), [](const FeedbackReport& a, const FeedbackReport& b) {
        const bool openA = FeedbackEnums::isOpen(a.status());
        const bool openB = FeedbackEnums::isOpen(b.status());
        if (openA != openB) return openA;
        // This compares text, so newest first relies on timestamps whose text order is their time
        // order.
        return a.sentAt() > b.sentAt();
    });
    return out;
}

int FeedbackLookups::newFeedback(const RecordLookup& store, const Person& person)
{
    if (!FeedbackRules::canAnswer(person)) return 0;
    int n = 0;
    for (const SyncRecord* rec : store.ofType(FeedbackReport::recordType))
        if (!rec->isDeleted() && FeedbackReport(*rec).status() == FeedbackStatus::sent) ++n;
    return n;
}

std::optional<FeedbackReport> FeedbackLookups::feedback(const RecordLookup& store, const QString& id)
{
    const SyncRecord* rec = store.get(id);
    if (!rec || rec->type != FeedbackReport::recordType || rec->isDeleted()) return std::nullopt;
    return FeedbackReport(*rec);
}
