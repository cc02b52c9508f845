/*
 * Builds one label and returns it without a parent, for the caller to adopt.
 */
#include "ui/skills/skills_parts.h"

#include <QLabel>

QLabel* SkillsParts::muted(const QString& text, const QString& key)
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}
