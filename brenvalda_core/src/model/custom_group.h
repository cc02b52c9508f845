#pragma once

#include "model/entity.h"

#include <QString>

// A group of people made by the office (record type "peopleGroup"): a name and one flag per
// member.
class CustomGroup : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("peopleGroup");

    // The field that is true for a member: "p." + user id.
    static QString memberKey(const QString& userId) { return QStringLiteral("p.") + userId; }
    bool hasMember(const QString& userId) const { return record().flag(memberKey(userId)); }
};
