#pragma once

// What the checklist screens share: the writes to a helicopter's checklist run, the progress
// pill, the collapsible configuration fold and the texts of ticks, people and options.

#include "model/checklists.h"
#include "model/person.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QString>

#include <optional>

#include <QLabel>
class QToolButton;
class QVBoxLayout;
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

class ProgressPill : public QLabel {
    Q_OBJECT
public:
    explicit ProgressPill(ChecklistProgress progress, QWidget* parent = nullptr);
    ChecklistProgress progress() const { return progress_; }
    // "good", "warn" or "muted".
    QString tone() const { return tone_; }

private:
    ChecklistProgress progress_;
    QString tone_;
};

// A header line that folds its child away and back; starts open.
class HudFold : public QFrame {
    Q_OBJECT
public:
    HudFold(const QString& title, const QString& summary, QWidget* child, bool startsOpen = true, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QToolButton* header() const { return header_; }

Q_SIGNALS:
    void toggled(bool open);

private:
    void refresh();
    QToolButton* header_;
    QWidget* child_;
    QString title_;
    QString summary_;
    bool open_;
};

// Small helpers of the checklist screens' look.
QLabel* checklistMuted(const QString& text, bool italic = false, bool small = false);
QLabel* checklistBold(const QString& text, int pointDelta = 0);

// The stored "name", the empty text without one.
inline QString checklistName(const Checklist& checklist)
{
    return checklist.record().str(QStringLiteral("name")).value_or(QString());
}
