/*
 * Writes one person's logbook into the fixture's store: the user record, helicopter flights,
 * simulator sessions and the opening totals. The records are tied together by personId, which goes
 * into the ids of the entries and of the opening. A test that wants another person must therefore
 * change it before the first call.
 */
#pragma once

// Logbook entries of one pilot written as the logbook screen writes them.

#include "logbook/logbook_entries.h"
#include "support/entity_fixture.h"

#include <QString>

struct PdfLogbookFixture : EntityFixture {
    QString personId = QStringLiteral("u-pilot");
    // Shared by flight() and simulator(), so a number is not used twice in one fixture: a flight,
    // a simulator session and a flight get k000000, s1 and k000002.
    int next = 0;

    const SyncRecord& pilot()
    {
        return put(QStringLiteral("user"), personId,
                   {{"firstName", "Marco"}, {"lastName", "Bianchi"}, {"address.street", "Via Roma 1"},
                    {"address.postcode", "39100"}, {"address.city", "Bolzano"}});
    }

    // A helicopter flight in local time unless utc.
    const SyncRecord& flight(const QString& date, const QString& off, const QString& on, qint64 minutes,
                             JsonObject extra = {})
    {
        // The same minutes go to m.total, m.spMe and m.pic, so a test that needs them to differ
        // has to pass its own values in extra.
        JsonObject fields{{"date", toJson(date)},          {"category", "helicopter"},
                          {"registration", "I-BRNV"},      {"aircraftType", "AW169"},
                          {"from", "LIPB"},                {"to", "LIMJ"},
                          {"blockOff", toJson(off)},       {"blockOn", toJson(on)},
                          {"m.total", minutes},            {"m.spMe", minutes},
                          {"m.pic", minutes},              {"n.landingsDay", 1}};
        // Runs after the defaults, so a member of the same name replaces one: {"m.pic", 0} clears
        // that time and leaves m.total as it was.
        for (const auto& member : extra)
            fields[member.key()] = member.value();
        return put(QStringLiteral("logEntry"), LogEntry::newId(personId, QStringLiteral("k%1").arg(next++, 6, 10, QChar('0'))),
                   fields);
    }

    const SyncRecord& simulator(const QString& date, qint64 minutes)
    {
        return put(QStringLiteral("logEntry"), LogEntry::newId(personId, QStringLiteral("s%1").arg(next++)),
                   {{"kind", "simulator"}, {"date", toJson(date)}, {"category", "helicopter"},
                    {"simType", "AW139 FFS"}, {"m.sim", minutes}, {"m.spMe", minutes}, {"m.dual", minutes},
                    {"remarks", "OPC"}});
    }

    const SyncRecord& opening(qint64 totalMinutes, qint64 landings)
    {
        // totalMinutes fills both the total and the pic time, while the count of earlier flights
        // stays at 10 whatever the arguments.
        return put(QStringLiteral("logOpening"), LogOpening::idOf(personId),
                   {{"licence", "IT.FCL.CPL(H).1234"}, {"helicopter.m.total", totalMinutes},
                    {"helicopter.m.pic", totalMinutes}, {"helicopter.n.landingsDay", landings},
                    {"helicopter.flights", 10}});
    }
};
