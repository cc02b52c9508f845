#pragma once

// Small helpers the licence application's widgets share.

#include "model/person.h"

#include <QColor>
#include <QString>

#include <optional>

class RecordLookup;
class Repo;

namespace AtoParts {
std::optional<Person> person(const Repo& repo, const QString& id);
// The style sheet of a text in the colour.
QString style(const QColor& c);
} // namespace AtoParts
