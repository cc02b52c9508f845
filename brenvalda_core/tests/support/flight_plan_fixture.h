#pragma once

// Duties with their OFP flights and legs, people and helicopters, written the way the duty
// actions write them, for the leg, LID and logbook tests.

#include "support/entity_fixture.h"
#include "model/roles.h"

#include <QString>

#include <array>

#include <utility>
#include <vector>

struct FlightPlanFixture : EntityFixture {
    void person(const QString& id, const QString& first, const QString& last, JsonArray roles = {})
    {
        put("user", id, {{"firstName", toJson(first)}, {"lastName", toJson(last)}, {"roles", roles}});
    }

    void helicopter(const QString& id, const QString& registration, const QString& model, JsonObject extra = {})
    {
        extra["registration"] = toJson(registration);
        extra["model"] = toJson(model);
        put("helicopter", id, extra);
    }

    // A duty with its crew seats: each pair is a crew role and the seated user's id.
    void duty(const QString& id, const QString& date, std::vector<std::pair<CrewRole, QString>> crew,
              JsonObject extra = {})
    {
        extra["date"] = toJson(date);
        for (const auto& [role, userId] : crew)
            extra[toJsonString(QStringLiteral("crew.") + key(role))] = JsonObject{{"userId", toJson(userId)}};
        put("duty", id, extra);
    }

    void flight(const QString& id, const QString& dutyId, const QString& createdAt, JsonObject extra = {})
    {
        extra["formType"] = "ofp";
        extra["dutyId"] = toJson(dutyId);
        extra["createdAt"] = toJson(createdAt);
        put("form", id, extra);
    }

    // A leg of a flight with its four times ("" leaves a time out).
    void leg(const QString& id, const QString& flightId, const QString& dutyId, int index,
             std::array<const char*, 4> times = {"10:00", "10:05", "10:45", "10:50"}, JsonObject extra = {})
    {
        extra["flightId"] = toJson(flightId);
        extra["dutyId"] = toJson(dutyId);
        extra["index"] = index;
        const char* keys[] = {"blockOff", "takeoff", "landing", "blockOn"};
        for (int i = 0; i < 4; ++i)
            if (*times[i]) extra[keys[i]] = times[i];
        put("leg", id, extra);
    }
};
