/*
 * Looks up the person for a licence application and turns a colour into label styling.
 */
#include "ui/ato/ato_parts.h"

#include "model/lookups.h"
#include "services/repo.h"

std::optional<Person> AtoParts::person(const Repo& repo, const QString& id) { return Lookups::person(repo, id); }

QString AtoParts::style(const QColor& c) { return QStringLiteral("color: %1;").arg(c.name()); }
