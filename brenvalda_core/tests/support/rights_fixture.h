#pragma once

// People with roles and added or removed rights, for the tables of who may do what. The
// records live as long as the fixture; the persons are views of them.

#include "model/person.h"
#include "model/sync_record.h"

#include <deque>
#include <initializer_list>

struct RightsFixture {
    std::deque<SyncRecord> records;

    Person person(const char* id, std::initializer_list<const char*> roles, std::initializer_list<const char*> add = {},
                  std::initializer_list<const char*> remove = {})
    {
        SyncRecord& p = records.emplace_back(QString::fromLatin1(id), Person::recordType);
        p.setField("roles", FieldValue{list(roles), "s", std::nullopt});
        if (add.size() > 0) p.setField("accessAdd", FieldValue{list(add), "s", std::nullopt});
        if (remove.size() > 0) p.setField("accessRemove", FieldValue{list(remove), "s", std::nullopt});
        return Person(p);
    }

private:
    static JsonArray list(std::initializer_list<const char*> items)
    {
        JsonArray out;
        for (const char* item : items) out.emplace_back(item);
        return out;
    }
};
