#pragma once

// Small helpers the safety pages and controls share.

#include "safety/safety_records.h"

#include <QList>
#include <QString>

class QLabel;
class RecordLookup;
class Repo;

namespace SmsParts {
// Today's date (UTC, ISO) by the store's clock.
QString today(const Repo& repo);
// Whether the signed-in person is a safety manager.
bool isManager(const Repo& repo);
// A wrapping label in the hint colour; the object name when one is given.
QLabel* muted(const QString& text, const QString& objectName = {});
// The same at a type size: the controls' captions.
QLabel* caption(const QString& text, int size = 13);
// The report kinds in the order the pages offer them.
const QList<OccurrenceCategory>& occurrenceCategories();
// The report's base name and helicopter registration; empty when unknown.
QString baseName(const RecordLookup& store, const Occurrence& o);
QString registration(const RecordLookup& store, const Occurrence& o);
} // namespace SmsParts
