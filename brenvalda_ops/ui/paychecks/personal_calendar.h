#pragma once

// One person's month as a calendar: small icons per day for shifts, office and maintenance days,
// events, travel, standby and days off, a count per kind, and each day's description on demand
// (beside the grid on wide layouts, in a sheet on narrow ones). It only reads.

#include "personnel/personal_days.h"

#include <QColor>
#include <QDate>
#include <QWidget>

#include <optional>

class Repo;
class RepoBuilder;

struct PersonalLook {
    QColor colour;
    QString icon;
};

class PersonalCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    PersonalCalendar(Repo& repo, QString personId, QDate month, QWidget* parent = nullptr);

    // The icon and colour of an entry, by its kind.
    static PersonalLook look(const QWidget* context, const Repo& repo, const PersonalEntry& entry);
    // The week rows of a month: enough to hold its last day, Monday first.
    static int weekRows(QDate month);

    const std::optional<QString>& selected() const { return selected_; }
    bool wide() const { return width() >= kWideFrom; }
    // A day's cell ("calendar-day-<iso>"), or null.
    QWidget* dayCell(const QString& iso) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build();
    QWidget* countSummary(const QMap<PersonalKind, int>& counts, QWidget* root);
    QWidget* dayList(const QMap<QString, QList<PersonalEntry>>& days, QWidget* root);
    QWidget* grid(const QMap<QString, QList<PersonalEntry>>& days, const QString& today);
    QWidget* gridDay(QWidget* grid, const QString& iso, int n, const QList<PersonalEntry>& entries, bool isToday);
    QWidget* details(const QList<PersonalEntry>& entries);
    void open(const QString& day);

    Repo& repo_;
    QString personId_;
    QDate month_;
    std::optional<QString> selected_;
    RepoBuilder* builder_;
    bool builtWide_ = false;
};
