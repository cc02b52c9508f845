/*
 * Checks the rules and texts behind the maintenance views: rights, daily checks, warning limits,
 * the expiry list and its timeline, parts, repaired work, the MEL list and flying hours. Tests
 * that need records put them into an EntityFixture store and read them back through the lookups,
 * while the layout and form tests call plain functions. Expiry entries pair an item with its
 * status, and the same pair feeds the subtitles and the timeline marks. The last test compares the
 * usage of many helicopters with that of one at a time, on both whole and packed records.
 */
#include "maintenance/mx_rules.h"
#include "maintenance/mx_timeline_layout.h"
#include "model/memory_lookup.h"
#include "model/packed_fields.h"
#include "model/person.h"
#include "support/entity_fixture.h"
#include "util/dates.h"

#include <gtest/gtest.h>

// A whole number is written without decimals, anything else with one. 0.04 is not whole, so it
// becomes "0.0" and not "0", and thousands get no separator.
TEST(MxRulesTest, HoursAreWrittenAsPeopleType)
{
    EXPECT_EQ(mxHours(12.0), "12");
    EXPECT_EQ(mxHours(12.26), "12.3");
    EXPECT_EQ(mxHours(0.04), "0.0");
    EXPECT_EQ(mxHours(1250), "1250");
}

// Editing, configuring and confirming are three separate rights. The software specialist may edit
// and configure but not confirm a daily check, and a pilot gains the first two through the added
// managePeople access, again without the third.
TEST(MxRulesTest, RightsByRoleAndAccess)
{
    struct Case {
        const char* name;
        JsonObject fields;
        bool edit, configure, confirm;
    } cases[] = {
        {"technician", {{"roles", JsonArray{"technician"}}}, true, false, true},
        {"creator", {{"roles", JsonArray{"creator"}}}, true, true, true},
        {"software specialist", {{"roles", JsonArray{"softwareSpecialist"}}}, true, true, false},
        {"people manager", {{"roles", JsonArray{"pilot"}}, {"accessAdd", JsonArray{"fn.managePeople"}}}, true, true, false},
        {"pilot", {{"roles", JsonArray{"pilot"}}}, false, false, false},
    };
    for (const Case& c : cases) {
        EntityFixture f;
        const Person p(f.put(Person::recordType, "u1", c.fields));
        EXPECT_EQ(MxRules::canEdit(p), c.edit) << c.name;
        EXPECT_EQ(MxRules::canConfigure(p), c.configure) << c.name;
        EXPECT_EQ(MaintenanceRules::canConfirm(p), c.confirm) << c.name;
    }
}

TEST(MxRulesTest, DailyCheckConfirmWithdrawAndMachines)
{
    EntityFixture f;
    const Person tech(f.put(Person::recordType, "u-t", {{"firstName", "Ada"}, {"lastName", "Rossi"}, {"roles", JsonArray{"technician"}}}));
    // The machines are stored out of order on purpose: the order field puts h1 before h2, the
    // inactive h3 is left out, and the aircraft follow the helicopters. The name in brackets comes
    // from the linked type if there is one, otherwise from the record's own model.
    f.put("heliType", "ht1", {{"name", "AW169"}});
    f.put("helicopter", "h2", {{"registration", "I-BBBB"}, {"typeId", "ht1"}, {"order", 2}});
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}, {"model", "EC135"}, {"order", 1}});
    f.put("helicopter", "h3", {{"registration", "I-OFF"}, {"active", false}});
    f.put("aircraft", "a1", {{"registration", "D-EFGH"}, {"model", "C172"}});
    const QList<Machine> m = MachineLookup::machines(f.store);
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0], (Machine{"h1", "I-AAAA (EC135)", ""}));
    EXPECT_EQ(m[1], (Machine{"h2", "I-BBBB (AW169)", "ht1"}));
    EXPECT_EQ(m[2], (Machine{"a1", "D-EFGH (C172)", ""}));

    // Given in UTC. The check expects 07:05, so the local zone must be two hours ahead on this
    // day.
    const QDateTime now = QDateTime::fromString("2024-05-10T05:05:00.000Z", Qt::ISODateWithMs);
    const QString id = DailyCheck::idOf("h1", "2024-05-10");
    // confirm returns changes that the patch merges into the day's record. The note is trimmed
    // before it is stored.
    f.store.patch(DailyCheck::recordType, id, DailyCheck::confirm(tech, "h1", "2024-05-10", QString("  oil topped "), now));
    EXPECT_TRUE(MaintenanceLookups::dailyCheckDone(f.store, "h1", "2024-05-10"));
    EXPECT_EQ(f.store.get(id)->str("notes"), "oil topped");
    EXPECT_EQ(hhmm(*MaintenanceLookups::dailyCheck(f.store, "h1", "2024-05-10")->doneTime()), "07:05");
    // Withdrawn: the notes stay, the check is not done; a later confirmation without notes keeps them.
    f.store.patch(DailyCheck::recordType, id, FieldChanges().set("done", Json(false)));
    EXPECT_FALSE(MaintenanceLookups::dailyCheckDone(f.store, "h1", "2024-05-10"));
    // No note given is different from an empty one: the field stays out of the changes, so the
    // patch leaves the earlier text alone.
    f.store.patch(DailyCheck::recordType, id, DailyCheck::confirm(tech, "h1", "2024-05-10", std::nullopt, now));
    EXPECT_EQ(f.store.get(id)->str("notes"), "oil topped");
    // The record belongs to one machine and one day, so the next day starts unconfirmed.
    EXPECT_FALSE(MaintenanceLookups::dailyCheckDone(f.store, "h1", "2024-05-11"));
}

// As many columns as fit at the minimum width, at least 1 and at most 6, sharing the width left
// after the gaps. For 700: two columns need 340 + 8 + 340 = 688, and each gets (700 - 8) / 2 =
// 346. For 3000 nine would fit, but 6 are used: (3000 - 5 * 6) / 6 = 495. Below the minimum the
// single column shrinks to the width available.
TEST(MxRulesTest, WrapGridColumns)
{
    struct Case { double width, min, spacing; int columns; double child; } cases[] = {
        {700, 340, 8, 2, 346}, {3000, 300, 6, 6, 495}, {200, 300, 6, 1, 200}, {300, 300, 6, 1, 300},
    };
    for (const Case& c : cases) {
        const WrapGridLayout l = wrapGridLayout(c.width, c.min, c.spacing);
        EXPECT_EQ(l.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(l.childWidth, c.child) << c.width;
    }
}

// The form takes shares as percentages and keeps them between 5 and 100 %. The soon limit must not
// come later than the critical one, so a soon share of 90 % with a critical one of 85 % is lowered
// to 85 %, while days or hours are raised to the critical value. "14,5" days are rounded to 15,
// and a text that is no number leaves its value unchanged.
TEST(MxRulesTest, ThresholdDialogClampsAndOrders)
{
    const MxWarn defaults;
    struct Case {
        const char* name;
        QHash<QString, QString> texts;
        MxWarn expected;
    } cases[] = {
        {"untouched", {}, defaults},
        {"orange share above red", {{"usedSoon", "90"}, {"usedCritical", "85"}}, [] { MxWarn w; w.usedSoon = w.usedCritical = 0.85; return w; }()},
        {"orange days below red", {{"daysSoon", "3"}, {"daysCritical", "7"}}, [] { MxWarn w; w.daysSoon = 7; return w; }()},
        {"shares limited", {{"usedSoon", "2"}, {"usedCritical", "150"}}, [] { MxWarn w; w.usedSoon = 0.05; w.usedCritical = 1; return w; }()},
        {"days rounded, words ignored", {{"daysSoon", "14,5"}, {"hoursSoon", "many"}}, [] { MxWarn w; w.daysSoon = 15; return w; }()},
        {"orange hours lifted", {{"hoursSoon", "1"}}, [] { MxWarn w; w.hoursSoon = 3; return w; }()},
    };
    for (const Case& c : cases) EXPECT_EQ(MxThresholdForm::read(defaults, c.texts), c.expected) << c.name;
    // Going the other way, a share of 0.8 is shown as 80, and hours have one decimal even when
    // whole.
    EXPECT_EQ(MxThresholdForm::text(defaults, "usedSoon"), "80");
    EXPECT_EQ(MxThresholdForm::text(defaults, "hoursSoon"), "10.0");
    MxWarn odd;
    odd.hoursCritical = 2.5;
    EXPECT_EQ(MxThresholdForm::text(odd, "hoursCritical"), "2.5");
}

TEST(MxRulesTest, ExpiryTextsAndOrder)
{
    EntityFixture f;
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}});
    f.put(MxItem::recordType, "mxItem:ok", {{"kind", "expiry"}, {"helicopterId", "h1"}, {"title", "Later"}, {"dueDate", "2024-09-01"}});
    // Has no kind, which reads as an expiry, so it belongs in the list. The done item and the
    // programmed work below do not, although their dates have passed.
    f.put(MxItem::recordType, "mxItem:over", {{"helicopterId", "h1"}, {"title", "Overdue"}, {"dueDate", "2024-05-08"},
                                              {"source", "camo"}, {"category", "directive"}});
    f.put(MxItem::recordType, "mxItem:hours", {{"helicopterId", "h1"}, {"title", "Hours"}, {"dueHours", 1000}, {"category", "component"}});
    f.put(MxItem::recordType, "mxItem:done", {{"helicopterId", "h1"}, {"title", "Done"}, {"dueDate", "2024-05-01"}, {"done", true}});
    f.put(MxItem::recordType, "mxItem:prog", {{"kind", "programmed"}, {"helicopterId", "h1"}, {"title", "Work"}, {"dueDate", "2024-05-01"}});
    // 1005 hours flown against a limit of 1000 is 5 over, so at any pace the projected day is
    // today, 10 May.
    const MxUsage usage{1005, 2, true};
    const QList<MxEntry> e = MxExpiries::entries(f.store, "h1", usage, {}, "2024-05-10");
    ASSERT_EQ(e.size(), 3);
    // Both critical: by the next due day, the overdue date before today's projected one.
    EXPECT_EQ(e[0].item.id(), "mxItem:over");
    EXPECT_EQ(e[1].item.id(), "mxItem:hours");
    EXPECT_EQ(e[2].item.id(), "mxItem:ok");
    EXPECT_EQ(MxExpiries::worst(e), MxLevel::critical);
    EXPECT_EQ(MxTexts::expirySubtitle(e[0].item, e[0].status), "Directive / bulletin · CAMO · 08/05/2024 · 2 days overdue");
    // With no due date on the item the text gives the limit, the overrun and the projected day
    // instead.
    EXPECT_EQ(MxTexts::expirySubtitle(e[1].item, e[1].status), "Component life · 1000 h · over by 5 h · about 10/05/2024 at the recent pace");
    EXPECT_EQ(MxTexts::markDetail(e[1].item, e[1].status), "Hours\nHours: 1000 h (-5 h left)\nAt the recent pace: 10/05/2024\nCritical");
    // attention works out the usage from the store, where no reading exists, unlike entries above,
    // which was handed one. Only the overdue date is left to count.
    EXPECT_EQ(MxExpiries::attention(f.store, {}, "2024-05-10"), 1); // no hours reading: the hour limit is not judged
}

TEST(MxRulesTest, TimelineSpansMarksAndTicks)
{
    EntityFixture f;
    // Takes the status as given instead of rating the item, so a case sets only the status fields
    // that its layout needs.
    const auto entry = [&](const char* id, JsonObject fields, MxStatus status) {
        return MxEntry{MxItem(f.put(MxItem::recordType, id, fields)), status};
    };
    // All within 80 days: a span of 90 days and month ticks up to it.
    const MxTimelineLayout near = MxTimelineLayout::build({entry("a", {{"dueDate", "2024-07-20"}}, {.dueBy = "date"})}, "2024-05-10");
    EXPECT_EQ(near.spanDays, 90);
    ASSERT_EQ(near.monthTicks.size(), 3);
    EXPECT_EQ(near.monthTicks[0].label, "Jun");
    EXPECT_NEAR(near.monthTicks[0].position, 22.0 / 90, 1e-9);
    ASSERT_EQ(near.dateMarks.size(), 1);
    // The mark is flagged as first because the status says the date is the limit that falls due
    // first.
    EXPECT_TRUE(near.dateMarks[0].first);
    EXPECT_TRUE(near.hourMarks.isEmpty());

    // Due in 300 days, and the span reaches 10 days past that so the mark does not sit on the
    // edge. January's tick carries the year, to show where it changes.
    const MxTimelineLayout far = MxTimelineLayout::build({entry("b", {{"dueDate", "2025-03-06"}}, {.dueBy = "date"})}, "2024-05-10");
    EXPECT_EQ(far.spanDays, 310);
    EXPECT_EQ(far.monthTicks.back().label, "Mar");
    EXPECT_TRUE(std::any_of(far.monthTicks.begin(), far.monthTicks.end(), [](const MxTimelineTick& t) { return t.label == "Jan 2025"; }));

    // The first item is 400 days away. The span stops at 365, so it gets no mark and is only
    // counted as later.
    const MxTimelineLayout beyond = MxTimelineLayout::build(
        {entry("c", {{"dueDate", "2025-06-14"}}, {}), entry("d", {{"dueDate", "2024-05-01"}}, {})}, "2024-05-10");
    EXPECT_EQ(beyond.spanDays, 365);
    EXPECT_EQ(beyond.later, 1);
    ASSERT_EQ(beyond.dateMarks.size(), 1);
    EXPECT_EQ(beyond.dateMarks[0].position, 0); // overdue sits on the start

    // Due by hours: the item is marked on the hours line, and its projected day puts a second mark
    // on the date line. Both are flagged as first, since they stand for the same limit.
    MxStatus twenty;
    twenty.hoursLeft = 20;
    twenty.projectedDate = "2024-05-20";
    twenty.dueBy = "hours";
    const MxTimelineLayout hours = MxTimelineLayout::build({entry("e", {{"dueHours", 1020}}, twenty)}, "2024-05-10");
    // With only 20 hours left the line still covers 50, with four ticks ending at +40 h.
    EXPECT_EQ(hours.spanHours, 50);
    ASSERT_EQ(hours.hourTicks.size(), 4);
    EXPECT_EQ(hours.hourTicks[3].label, "+40 h");
    ASSERT_EQ(hours.dateMarks.size(), 1);
    EXPECT_TRUE(hours.dateMarks[0].projected);
    EXPECT_TRUE(hours.dateMarks[0].first);
    EXPECT_TRUE(hours.hourMarks[0].first);
    // Far above the minimum, the line reaches a tenth past the last mark: 600 + 60 = 660. The tick
    // step grows with it, so there are six ticks and not dozens.
    MxStatus six;
    six.hoursLeft = 600;
    const MxTimelineLayout wide = MxTimelineLayout::build({entry("f", {{"dueHours", 1600}}, six)}, "2024-05-10");
    EXPECT_NEAR(wide.spanHours, 660, 1e-9);
    EXPECT_EQ(wide.hourTicks.size(), 6);
    EXPECT_EQ(wide.hourTicks.back().label, "+600 h");
}

// A mark takes the first lane where it does not crowd the one before it. 60 is too near to 50 and
// moves to lane 1, while 75 is far enough to return to lane 0. With all three lanes taken the
// fourth mark goes back to lane 0, so there are never more than three.
TEST(MxRulesTest, TimelineLanes)
{
    EXPECT_EQ(mxTimelineLanes({50, 50, 50, 50}), (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(mxTimelineLanes({50, 60, 75}), (QList<int>{0, 1, 0}));
    EXPECT_EQ(mxTimelineLanes({}), QList<int>{});
}

TEST(MxRulesTest, PartsRepairedAndMelList)
{
    EntityFixture f;
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}});
    f.put(MxPart::recordType, "p1", {{"helicopterId", "h1"}, {"name", "Filter"}, {"status", ""}});
    f.put(MxPart::recordType, "p2", {{"helicopterId", "h1"}, {"name", "Seal"}, {"status", "needed"}});
    f.put(MxPart::recordType, "p3", {{"helicopterId", "gone"}, {"name", "Blade"}, {"status", "fitted"}});
    EXPECT_EQ(MxParts::attention(f.store), 1);
    EXPECT_EQ(MxParts::next(MxPartStatus::toOrder), MxPartStatus::ordered);
    // Fitted is the last step, so there is nothing to move on to.
    EXPECT_EQ(MxParts::next(MxPartStatus::fitted), std::nullopt);

    // 22:30 UTC on the 9th is already past midnight in the local zone, so the entry belongs to the
    // 10th.
    f.put(Defect::recordType, "defect:1", {{"machineId", "h1"}, {"description", "Light out"}, {"status", "closed"},
                                           {"closedAt", "2024-05-09T22:30:00.000Z"}, {"closedByName", "A. Rossi"}});
    // Closed without a date, so it is left out of the repaired list. Items and parts without a
    // date are kept, after the dated entries.
    f.put(Defect::recordType, "defect:2", {{"machineId", "h1"}, {"description", "No date"}, {"status", "closed"}});
    f.put(Defect::recordType, "defect:3", {{"machineId", "h1"}, {"description", "Open"}});
    f.put(MxItem::recordType, "mxItem:1", {{"helicopterId", "h1"}, {"title", "Check"}, {"kind", "programmed"}, {"done", true},
                                           {"doneOn", "2024-05-02"}});
    f.put(MxItem::recordType, "mxItem:2", {{"helicopterId", "h1"}, {"title", "Renewed"}, {"done", true}, {"sample", true}});
    const QList<MxRepairedEntry> r = MxRepaired::entries(f.store);
    // One defect, two done items and the fitted part p3. The open defect is not repaired work.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].date, "2024-05-10"); // local day of the closing
    EXPECT_EQ(r[0].text, "I-AAAA · defect solved by A. Rossi");
    EXPECT_EQ(r[1].text, "I-AAAA · work done");
    EXPECT_EQ(r[2].title, "[Sample] Renewed");
    EXPECT_EQ(r[2].text, "I-AAAA · expiry renewed");
    // This part's helicopter is not in the store, so its id stands in for the registration.
    EXPECT_EQ(r[3].text, "gone · part fitted");

    // Gives no required count, which the subtitle shows as a dash instead of leaving out the
    // installed count.
    const MelItem b(f.put(MelItem::recordType, "melItem:b", {{"itemNo", "21-1"}, {"title", "Pack"}, {"ata", "21"}, {"category", "B"},
                                                            {"installed", 2}}));
    const MelItem b5(f.put(MelItem::recordType, "melItem:b5", {{"title", "Own"}, {"category", "B"}, {"limitDays", 5}}));
    const MelItem a(f.put(MelItem::recordType, "melItem:a", {{"title", "Stated"}, {"category", "A"}}));
    const MelItem go(f.put(MelItem::recordType, "melItem:n", {{"title", "Stop"}, {"noRelief", true}, {"typeId", "ht9"}}));
    EXPECT_EQ(MelList::subtitle(b, ""), "ATA 21 · 2 installed / - required · Category B (3 days)");
    // The item's own limitDays take the place of the 3 days of category B; category A has no fixed
    // number to show.
    EXPECT_EQ(MelList::subtitle(b5, ""), "Category B (5 days)");
    EXPECT_EQ(MelList::subtitle(a, ""), "Category A");
    // No relief replaces the category in the text, because no interval applies. The type name is
    // passed in by the caller.
    EXPECT_EQ(MelList::subtitle(go, "AW169"), "No go · AW169");
    // Upper and lower case are treated alike, and words may be found in different fields and in
    // another order: "pack" is in the title, "21" in the number and chapter.
    EXPECT_TRUE(MelList::matches(b, "pack 21"));
    EXPECT_TRUE(MelList::matches(b, "PACK"));
    EXPECT_FALSE(MelList::matches(a, "21"));
    const QList<MelItem> offered = MelList::offeredItems(f.store, "");
    EXPECT_EQ(offered.size(), 3); // the type's own item is left out
    // This defect was stored without a status, which reads as open.
    EXPECT_EQ(MelList::badge(f.store, "2024-05-10"), 1); // the open, unassessed defect
}

TEST(MxRulesTest, UsageOfAllHelicoptersAtOnceIsEachOnesUsage)
{
    EntityFixture f;
    f.put("helicopter", "h1", {{"registration", "I-AAAA"}});
    f.put("helicopter", "h2", {{"registration", "I-BBBB"}});
    // h1 has a reading and flights, h2 only flights, h3 a reading but no helicopter record, and h4
    // nothing, so the comparison also covers the incomplete cases.
    f.put(MxHours::recordType, MxHours::idFor("h1"), {{"hours", 1000}, {"date", "2024-05-03"}});
    f.put(MxHours::recordType, MxHours::idFor("h3"), {{"hours", 10}, {"date", "2024-05-03"}});
    const auto flight = [&](const char* id, const char* heli, const char* day, int minutes) {
        const QDateTime takeoff(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(12, 0), localZone());
        f.put("flightLog", id, {{"helicopterId", heli}, {"t.takeoff", toJson(takeoff.toUTC().toString(Qt::ISODateWithMs))},
                                {"t.landing", toJson(takeoff.addSecs(minutes * 60).toUTC().toString(Qt::ISODateWithMs))}});
    };
    flight("f1", "h1", "2024-05-03", 60);  // on the reading's day: already counted in it
    flight("f2", "h1", "2024-05-04", 90);
    flight("f3", "h1", "2024-05-11", 30);  // after today
    flight("f4", "h2", "2024-04-01", 120); // before the pace's 30 days
    flight("f5", "h2", "2024-05-09", 60);
    const QHash<QString, MxUsage> all = MxExpiries::usages(f.store, "2024-05-10");
    for (const char* heli : {"h1", "h2", "h3", "h4"}) {
        const MxUsage one = MxPlan::usage(f.store, heli, "2024-05-10");
        // A key missing from the hash gives a default usage, which must equal what the single
        // lookup returns for such a helicopter.
        const MxUsage many = all.value(heli);
        EXPECT_DOUBLE_EQ(many.hours, one.hours) << heli;
        EXPECT_DOUBLE_EQ(many.perDay, one.perDay) << heli;
        EXPECT_EQ(many.known, one.known) << heli;
    }
    // The reading of 1000 plus the 90 minutes of 4 May; the other two flights of h1 fall on the
    // reading's day and after today.
    EXPECT_DOUBLE_EQ(all.value("h1").hours, 1001.5);

    // Flights still packed, as a store holds them once loaded or received, sum the same and
    // stay packed; a removed flight and one merged into another count in neither form.
    f.put("flightLog", "f6", {{"helicopterId", "h1"}, {"t.takeoff", "2024-05-06T10:00:00.000Z"},
                              {"t.landing", "2024-05-06T11:00:00.000Z"}, {"_deleted", true}});
    f.put("flightLog", "f7", {{"helicopterId", "h2"}, {"t.takeoff", "2024-05-07T10:00:00.000Z"},
                              {"t.landing", "2024-05-07T11:00:00.000Z"}, {"mergedInto", "f5"}});
    // A second store with the same records in packed form, made from their encoded fields, so the
    // two sums differ only in how the fields are held.
    MemoryLookup packed;
    for (const QString& type : {QStringLiteral("helicopter"), MxHours::recordType, QStringLiteral("flightLog")})
        for (const SyncRecord* record : f.store.ofType(type)) {
            const QByteArray bytes = PackedFields::encode(record->fields());
            packed.put(SyncRecord::fromPacked(record->id, record->type, record->seq, toStdView(bytes)));
        }
    const QHash<QString, MxUsage> fromPacked = MxExpiries::usages(packed, "2024-05-10");
    const QHash<QString, MxUsage> fromWhole = MxExpiries::usages(f.store, "2024-05-10");
    for (const char* heli : {"h1", "h2", "h3"}) {
        EXPECT_DOUBLE_EQ(fromPacked.value(heli).hours, fromWhole.value(heli).hours) << heli;
        EXPECT_DOUBLE_EQ(fromPacked.value(heli).perDay, fromWhole.value(heli).perDay) << heli;
    }
    EXPECT_DOUBLE_EQ(fromPacked.value("h1").hours, 1001.5);
    // Only the hour of 9 May counts. With the merged flight it would be 2 hours over 30 days, and
    // with the removed one h1 above would stand at 1002.5.
    EXPECT_DOUBLE_EQ(fromPacked.value("h2").perDay, 1.0 / 30);
    // Checked after the sums on purpose: it shows that adding up the flights did not unpack their
    // records.
    for (const SyncRecord* flight : packed.ofType("flightLog")) EXPECT_TRUE(flight->fields().isPacked()) << flight->id.toStdString();
}
