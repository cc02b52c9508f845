#pragma once

// What the checklist screens share: the writes to a helicopter's checklist run and the texts of
// ticks, people and options.

#include "model/checklists.h"
#include "model/person.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QString>

#include <optional>

class QScrollArea;
class QWidget;
class Repo;

namespace ChecklistWrites {

// Ticks or unticks one line ("all" for a whole section); nothing without a signed-in user.
void setTick(Repo& repo, const QString& helicopterId, const QString& checklistId, const QString& sectionId,
             const QString& itemId, bool on);
// Nulls every set tick under the prefix in one patch, expired and hidden ones too.
void clearTicks(Repo& repo, const QString& helicopterId, const QString& prefix);
void setChecklistOption(Repo& repo, const QString& helicopterId, const QString& option, bool value);

} // namespace ChecklistWrites

// The store's time (the device clock plus the server offset), in UTC.
QDateTime checklistNow(const Repo& repo);
// The run of the helicopter: one run per helicopter, shared by everybody who opens its checklists.
std::optional<ChecklistRun> checklistRunOf(const Repo& repo, const QString& helicopterId);

// "07:05" today, else the weekday first: "Tue 23:58".
QString tickTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());
// "A. Bianchi", else the full name, "Someone" without a person.
QString shortPersonName(const std::optional<Person>& person);
QString configurationSummary(const std::optional<ChecklistRun>& run);

// The icon name of a section from the words of its title, and its colour.
QString sectionIcon(const QString& title);
QColor sectionColor(const Checklist& checklist, const ChecklistSection& section, const QColor& muted);
// The stripe colour of a flagged line; invalid without one of the three flags.
QColor checklistFlagColor(const ChecklistItem& item);

// Small helpers of the checklist screens' look.
QLabel* checklistMuted(const QString& text, bool italic = false, bool small = false);
QLabel* checklistBold(const QString& text, int pointDelta = 0);
// A frameless scroll area around the content, resizing it to its width.
QScrollArea* checklistScroll(QWidget* content);

// The stored "name", the empty text without one.
inline QString checklistName(const Checklist& checklist)
{
    return checklist.record().str(QStringLiteral("name")).value_or(QString());
}
