/*
 * Builds people and the settings record for tests of the skill rules, with holding() making the
 * value of one skill and nodeIds() turning nodes or a whole tree into ids to compare.
 */
#pragma once

#include "support/entity_fixture.h"
#include "model/person.h"
#include "skills/skills.h"
#include "util/json.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// People with holdings, the settings record with a tree, courses and descriptions.
struct SkillsFixture : EntityFixture {
    Person person(const QString& id, std::initializer_list<const char*> roles, JsonObject fields = {})
    {
        JsonArray list;
        for (const char* r : roles) list.emplace_back(r);
        // Set last, so the roles argument replaces any "roles" member already in fields.
        fields["roles"] = list;
        return Person(put("user", id, fields));
    }

    void settings(const JsonObject& fields) { put("settings", "settings", fields); }

    static JsonObject holding(const char* taken, const char* expires = nullptr)
    {
        JsonObject h{{"taken", taken}};
        // Without an expiry the member is left out, not stored as null.
        if (expires) h["expires"] = expires;
        return h;
    }
};

inline QStringList nodeIds(const QList<SkillNode>& nodes)
{
    QStringList out;
    for (const SkillNode& n : nodes) out.append(n.id);
    return out;
}

inline QStringList nodeIds(const SkillTree& tree) { return nodeIds(tree.nodes()); }
