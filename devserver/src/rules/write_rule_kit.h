#pragma once

// Small pieces the write rules of several areas share.

#include "rules/write_rules.h"

#include "model/duty.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace DevServer::WriteRuleKit {

QString quoted(const QString& text);

// The entries of a list field that differ between the stored and the merged record.
QSet<QString> changedEntries(const SyncRecord* before, const SyncRecord& after, const QString& key);
// The entries the merged record's list gains over the stored one.
QSet<QString> addedEntries(const SyncRecord* before, const SyncRecord& after, const QString& key);

// The posted patch sets key to a text that is not the writer's id.
bool namesSomeoneElse(const WriteRequest& w, const QString& key);
// The posted patch sets key, and not to null.
bool sets(const WriteRequest& w, const QString& key);
// The patch has fields and every one passes.
bool onlyFields(const WriteRequest& w, const std::function<bool(const QString& key)>& pass);
// The stored record exists and is not deleted.
bool storedLive(const WriteRequest& w);
// The patch sets "_deleted" to true.
bool removes(const WriteRequest& w);

bool managesPeople(const WriteRequest& w);
// Those who edit the roster and manage the bases.
bool managesBases(const WriteRequest& w);

// A document folder of a base or an activity is one folder on the server: it never climbs or branches.
QString folderRefusal(const WriteRequest& w);

// A type written by the server alone: every posted record is refused with the text.
WriteRule serverOnly(const QString& refusal);

// A record of one person (named in its id, and in "userId" when set, stored and posted),
// written by that person alone: "only the person themself may write their " + what.
QString ownRecordRefusal(const WriteRequest& w, const QString& owner, const QString& what);

// Why the writer may not write a record of the duty's work (the duty itself, its legs and
// forms), judged on the duty as stored, also when removed (DutyRules::canChange); none when
// the duty is not stored, which leaves the record to DutyRules::canWrite.
QString dutyWorkRefusal(const WriteRequest& w, const std::optional<Duty>& duty);
// The same for a writer and a duty outside a posted record: a route that writes or builds a
// duty's records (its documents, its weather) meets the rule its records' writes meet.
QString dutyWorkRefusalFor(const std::optional<Person>& writer, const std::optional<Duty>& duty, const RecordLookup& lookup);
// The duty a form belongs to: its own "dutyId", its leg's, or the duty on which a period form starts.
std::optional<Duty> formDutyOf(const RecordLookup& lookup, const SyncRecord& form);
inline const char* const dutyWorkText =
    "only the crew of the duty, those who manage bases or people and the operation centre of its region may change it";

} // namespace DevServer::WriteRuleKit
