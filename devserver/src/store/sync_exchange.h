#pragma once

// POST /api/sync: merges a device's outbox into the stored records field by field and
// answers what the device must apply (see docs/server-api.md).

#include "http/answer_pieces.h"
#include "http/answer_text.h"
#include "http/long_polls.h"
#include "http/server_clock.h"
#include "model/field_changes.h"
#include "model/sync_record.h"
#include "store/accounts.h"
#include "store/database.h"
#include "store/record_store.h"
#include "util/json.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class HlcClock;
class Person;
class RecordLookup;

namespace DevServer {

struct StoredRecord;
struct StoredRow;

struct SyncLimits {
    std::size_t maxRecords;
    std::size_t maxAnswer;
    std::int64_t maxClockLeadMillis;
    std::size_t maxRecordBytes;
    // The node of the server's stamps.
    std::string node = "server";
    std::int64_t patchMemoryMillis = 30LL * 24 * 60 * 60 * 1000;
    std::size_t patchMemoryPerDevice = 20'000;
};

class KeptLookups;
class MailOutbox;
class ReadFilters;
struct ReadFields;
class WriteRules;

class SyncExchange {
public:
    // Posted records are checked against the write rules; answered records pass the read filters.
    SyncExchange(Database& db, ServerClock& clock, CommsChannel& comms, SyncLimits limits,
                 const WriteRules& writeRules, const ReadFilters& readFilters);
    ~SyncExchange();

    // The JSON text of the answer to one post; throws HttpError 400 for a malformed request,
    // which changes nothing. A record that cannot be taken is refused on its own ("refused")
    // and the rest is applied.
    std::string answer(const JsonObject& request, const Caller& caller);
    // The same, written into pieces as it is made (see AnswerPieces), which end once it is
    // done. A refusal is thrown before the first piece.
    void answer(const JsonObject& request, const Caller& caller, AnswerPieces& pieces);
    // The same answer, read.
    JsonObject run(const JsonObject& request, const Caller& caller);
    // The same, the posted records judged by the rules as at that moment: the demo company
    // writes its past (a mission taken during the shift that took it) on the server's side.
    JsonObject runAsOf(const JsonObject& request, const Caller& caller, std::int64_t judgedAtMillis);

    // The server's own stamp clock; only used with the database lock held. Who stamps with
    // it outside a post saves it afterwards (saveStamps).
    HlcClock& stamps() { return *stamps_; }
    void saveStamps(LockedDb& db) { saveClock(db); }
    // Where the server's own mail goes (the operation-centre reports); none sends nothing.
    void setMail(MailOutbox* mail) { mail_ = mail; }
    // What answers read of the records, kept for the next answer.
    const KeptLookups& keptLookups() const { return *keptLookups_; }

private:
    void answer(const JsonObject& request, const Caller& caller, AnswerPieces& pieces, std::optional<std::int64_t> judgedAt);

    // What the per-record rules read: the writer and the records as they were before the post.
    struct PostContext {
        const QString& userId;
        const std::optional<Person>& writer;
        const RecordLookup& lookup;
        QDateTime now;
    };

    // What a reader is served of one changed record: the record as it is stored, the record
    // without the fields the reader may not see, or nothing.
    struct ReadDecision {
        enum class Serve { asStored, withoutFields, withheld };
        Serve serve = Serve::asStored;
        QStringList hidden{};
        // Fields served with another value under their stored stamp.
        std::vector<std::pair<QString, Json>> replaced{};
    };
    // Shown::asRead: the record holds only what its rule reads (its named fields, and its id
    // only when the rule reads it), as the filters would show it.
    enum class Shown { whole, asRead };
    ReadDecision readDecision(const SyncRecord& record, const QString& userId, const std::optional<Person>& reader,
                              const RecordLookup& lookup, const QDateTime& now, Shown shown = Shown::whole) const;
    // The stored record cut to what the decision serves.
    static void servedAs(StoredRecord& record, const ReadDecision& decision);
    // Who the changed records of one answer are served to, and from which cursor they may go in part.
    struct ServeContext {
        const QString& userId;
        const std::optional<Person>& reader;
        const RecordLookup& lookup;
        // The time of the post: one answer is judged at one time.
        const QDateTime& now;
        bool inPart;
        std::int64_t from;
        // The filters of each type met, and of the type of the row served last: rows of
        // several types mixed would otherwise ask the filters row by row.
        struct TypeRules {
            bool filtered = false;
            // The fields the type's rule reads; none without a rule or for a reader it serves whole.
            const ReadFields* reads = nullptr;
            // How often a decision kept for the type's named fields was found again.
            std::size_t decisionsFound = 0;
            std::size_t decisionsMissed = 0;
            bool decisionsWorthKeeping() const { return decisionsMissed < 64 || decisionsFound * 8 >= decisionsMissed; }
        };
        struct StringHash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
        };
        mutable std::unordered_map<std::string, TypeRules, StringHash, std::equal_to<>> types{};
        mutable std::pair<const std::string, TypeRules>* lastType = nullptr;
        mutable std::string recordText{};
        // The decisions of rules that read no id, by type and named fields.
        static constexpr std::size_t kDecisionsKept = 4096;
        mutable std::unordered_map<std::string, ReadDecision> decisions{};
        mutable std::string decisionKey{};
    };
    // Appends one changed record to the answer's list as the reader gets it: the stored text
    // itself when it goes as it is stored, else as read and written again. `first` holds while
    // no record went into the list before.
    void appendChanged(std::string& out, bool& first, const StoredRow& row, const ServeContext& serve) const;
    // What the reader gets of a record judged from the fields its rule names, taken from its
    // text (which must be JSON); nullopt where the text does not read so plainly.
    std::optional<ReadDecision> decisionFromText(const StoredRow& row, std::uint64_t sum, const ReadFields& reads,
                                                 const ServeContext& serve) const;
    // The one place a posted record is refused: why this writer may not apply this patch to
    // the stored record (nullptr: a new record), empty when it may. Authors and the write
    // rules answer here; the answer carries the reason for that record alone.
    QString refusalOf(const SyncRecord& patch, const StoredRecord* stored, const PostContext& context) const;
    // A record may name a stored file only when its writer may read that file: naming one in a
    // record of one's own would otherwise make one of its readers.
    QString blobRefusal(LockedDb& db, const SyncRecord& patch, const StoredRecord* stored, const PostContext& context) const;
    // Applies one accepted patch: merged, numbered and saved; what the answer must carry of it.
    void apply(LockedDb& db, SyncRecord& patch, std::optional<StoredRecord> stored, const Caller& caller,
               std::int64_t now, JsonArray& restamped, bool& chatChanged);

    // A finished recorded flight gets its folder on the server ("folder", a server stamp).
    void giveFlightFolder(LockedDb& db, SyncRecord& record, std::int64_t now);
    void recountPoll(LockedDb& db, const QString& pollId, std::int64_t now);
    // Medical sheets: creation and signing times, and a changed signed sheet's signature cleared.
    void stampMedicalSheet(LockedDb& db, SyncRecord& record, const std::optional<StoredRecord>& stored,
                           const QStringList& changed, std::int64_t now);
    // A new confirmation of an operation-centre report is mailed and its result stamped back.
    void mailOcReport(LockedDb& db, SyncRecord& record, const QStringList& changed, std::int64_t now);
    void stampPaycheckPdf(LockedDb& db, SyncRecord& record, const QStringList& changed, std::int64_t now);
    // Saves the server's own changes of a record that was just saved.
    void saveServerChanges(LockedDb& db, SyncRecord& record, const FieldChanges& changes, std::int64_t now);

    // The stamp clock continues after the last stamp saved with the data (also one another
    // server of the group saved), and saves its own; with the database lock held.
    void loadClock(LockedDb& db);
    void saveClock(LockedDb& db);

    // The answer a remembered outcome gives again: the same refusal, or the acknowledgement
    // with the fields re-stamped then (and the stored record, when it had another type).
    void answerAgain(LockedDb& db, std::size_t index, const QString& id, const JsonObject& outcome, JsonArray& acked,
                     std::set<QString>& ackedIds, JsonArray& refused, JsonArray& restamped, JsonArray& reset,
                     const PostContext& context) const;
    // The stored record a device's copy of another type is put back to, as this writer may
    // read it: without the fields withheld, or gone when it is not for them.
    Json resetTo(const StoredRecord& stored, const PostContext& context) const;
    // The stored record a refusal carries, as this writer may read it; null when not for them.
    Json heldFor(const StoredRecord& stored, const PostContext& context) const;

    // Gives fresh server stamps to fields stamped too far ahead; the keys it touched.
    QStringList restamp(LockedDb& db, SyncRecord& patch, std::int64_t now);

    Database& db_;
    ServerClock& clock_;
    CommsChannel& comms_;
    SyncLimits limits_;
    const WriteRules& writeRules_;
    const ReadFilters& readFilters_;
    std::unique_ptr<HlcClock> stamps_;
    MailOutbox* mail_ = nullptr;
    std::unique_ptr<KeptLookups> keptLookups_;
    // The size of the last answer.
    std::atomic<std::size_t> answerBytes_{0};
    // The stored texts already found to go out as they are.
    mutable AnswerText::KnownObjects knownObjects_;
    // The named fields taken from the text of each judged row, by its sequence with the text's
    // checksum and the rule's fields, so that a row is walked once and not once per answer;
    // forgotten all at once past a bound. Used with the database lock held.
    struct NamedFields {
        std::uint64_t sum = 0;
        const ReadFields* reads = nullptr;
        std::string text;
        // The record the rule is shown, read from the text, while the bound of shownBytes_ allows.
        std::shared_ptr<const SyncRecord> shown;
    };
    static constexpr std::size_t kNamedFieldsKept = std::size_t{1} << 17;
    static constexpr std::size_t kShownBytesKept = std::size_t{16} << 20;
    mutable std::unordered_map<std::int64_t, NamedFields> namedFields_;
    // The named fields' bytes of the records kept read.
    mutable std::size_t shownBytes_ = 0;
};

} // namespace DevServer
