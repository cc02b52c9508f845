#pragma once

// Where people sleep on given nights: the sheet of every place to stay, grouped by kind, that
// sets (or clears) the stay of the people on those nights, and the name of one night's place.

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class Repo;
class RecordLookup;

// True when a place or "No stay set" was chosen and written; false when dismissed.
QCoro::Task<bool> pickStay(QWidget* context, Repo& repo, QStringList dates, QStringList personIds);
// Writes the place (none clears) into the day records of the nights.
void setStay(Repo& repo, const QStringList& dates, const std::optional<QString>& placeId, const QStringList& personIds);
// The name of the place where the person stays that night; none when unset or gone.
std::optional<QString> stayName(const RecordLookup& lookup, const QString& personId, const QString& date);
// The sheet's title for these nights.
QString stayPickTitle(const QStringList& dates);
// The icon of a kind of place.
QString stayKindIcon(int kind);
