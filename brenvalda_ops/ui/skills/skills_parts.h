#pragma once

// Small builders the skill pages share.

#include <QString>

class QLabel;

namespace SkillsParts {
// A wrapping muted text, with the object name when given.
QLabel* muted(const QString& text, const QString& key = {});
} // namespace SkillsParts
