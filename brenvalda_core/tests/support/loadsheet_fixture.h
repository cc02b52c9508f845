/*
 * Fills a store with linked records on construction: crew members, a base, an activity, a
 * helicopter and a duty that refers to them, then a flight form with two legs. Tests then work one
 * leg at a time, writing typed values with input() and reading the resulting form context with
 * sheet(). Both go through sheetId(), so they always mean the same form record.
 */
#pragma once

#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "mb/sample_mb_definition.h"
#include "support/forms_fixture.h"

// One HEMS duty with its crew, a helicopter carrying the sample mass-and-balance data, and a
// flight of two legs, each with its loadsheet id.
struct LoadsheetFixture : FormsFixture {
    QString leg1 = QStringLiteral("leg-1");
    QString leg2 = QStringLiteral("leg-2");

    LoadsheetFixture()
    {
        person("cap", "Anna", "Rossi", {{"weight", 82}, {"roles", JsonArray{"pilot"}}});
        person("tcm", "Carlo", "Neri", {{"weight", 75}});
        person("doc", "Bruno", "Verdi", {{"weight", 90}});
        put("base", "b1", {{"name", "Trento"}, {"code", "TN"}});
        put("activity", "act", {{"name", "HEMS"}, {"baseId", "b1"}, {"forms", JsonArray{"loadsheet"}}});
        put("helicopter", "heli", {{"registration", "I-BRVA"}, {"model", "AW169"}, {"configuration", "HEMS hoist"},
                                   {"mb", sampleMbDefinition().toJson()}});
        // The ids here must match the records put above. Crew places are dotted field names, each
        // holding an object with a userId.
        put("duty", "duty-1", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}, {"helicopterId", "heli"},
                               {"crew.commander", JsonObject{{"userId", "cap"}}},
                               {"crew.copilot", JsonObject{{"userId", "tcm"}}},
                               {"crew.doctor", JsonObject{{"userId", "doc"}}}});
        put("form", "flight-1", {{"formType", "ofp"}, {"dutyId", "duty-1"}, {"createdAt", "2024-03-05T06:00:00Z"}});
        // The legs differ on purpose in shape: this one has lid, fob and lower-case places, the
        // second has neither number and upper-case places.
        put("leg", leg1, {{"flightId", "flight-1"}, {"dutyId", "duty-1"}, {"index", 0}, {"lid", "1201"},
                          {"from", "tn"}, {"to", "bz"}, {"fob", 500}});
        put("leg", leg2, {{"flightId", "flight-1"}, {"dutyId", "duty-1"}, {"index", 1}, {"from", "BZ"}, {"to", "TN"}});
    }

    static QString sheetId(const QString& leg) { return "form:loadsheet:" + leg; }
    // The result is dereferenced unchecked, so the leg must be one a context can be built for.
    FormContext sheet(const QString& leg) { return *formContext(store, sheetId(leg), now); }
    // Form values live under the prefix "f.", so the key "x" is stored as "f.x".
    void input(const QString& leg, const std::string& key, Json value) { put("form", sheetId(leg), {{"f." + key, value}}); }
};
