#pragma once

// Who may write the skill, course and licence-application fields of a person's record. The
// office (people managers) writes everybody's skills, the company certification ("ca", which
// lets its holder sign releases) included; a person writes only the completion of their own
// courses and their own licence package. The partner's certificates come from the server alone.

#include "model/person.h"

#include <QString>

#include <optional>

namespace SkillRights {

// The holding and the access details of one skill.
bool canEditHolding(const std::optional<Person>& writer, const QString& personId, const QString& skillId);
// Setting, authorising and withdrawing a person's courses: the office.
bool canAssignCourses(const std::optional<Person>& writer);
// Adding documents to a licence application and preparing its mail.
bool canEditPackage(const std::optional<Person>& writer, const QString& personId);
// Why the writer may not write that field of the person's record; empty when allowed or when
// the field is none of these.
QString refusal(const std::optional<Person>& writer, const QString& personId, const QString& key);

} // namespace SkillRights
