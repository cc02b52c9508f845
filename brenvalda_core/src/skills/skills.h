#pragma once

// The company's skills: the tree (skills/skill_tree.h), what each person holds of it and the
// courses assigned to them (skills/skill_holding.h, skills/skills_of_person.h), the access
// details of course platforms (skills/skill_access.h) and the descriptions of the courses
// (skills/course_blueprint.h). This header holds the queries that put the company's tree
// together from the stored records, and brings the others with it.
//
// Everything here is a pure function over immutable values: an edit of a tree returns a new
// tree, which the caller stores back whole with Repo::patch.

#include "model/record_lookup.h"
#include "skills/course_blueprint.h"
#include "skills/skill_access.h"
#include "skills/skill_holding.h"
#include "skills/skill_tree.h"
#include "skills/skills_of_person.h"

namespace SkillLookups {

// SkillTree::coursesOf of the settings record.
SkillTree courseList(const RecordLookup& lookup);
// The company tree: the stored tree with the course list, the partner branches and the
// active bases. Assembled afresh on every call.
SkillTree skillTree(const RecordLookup& lookup);

} // namespace SkillLookups
