#pragma once

// One person's rostering preferences: preferred bases, shift, most days in a row, weekdays
// off, a month calendar of marked days and notes. Every control writes as it changes.

#include <QDate>
#include <QWidget>

class Repo;
class RepoBuilder;

enum class DayMark { none, mustOff, preferOff, preferOn };

class OperationalPrefsSection : public QWidget {
    Q_OBJECT
public:
    OperationalPrefsSection(Repo& repo, QString userId, QDate today = {}, QWidget* parent = nullptr);

    const QDate& month() const { return month_; }
    void showMonth(const QDate& first);
    DayMark markOf(const QString& isoDay) const;
    // Writes the three date lists with the day under the mark (none: in no list).
    void mark(const QString& isoDay, DayMark mark);

private:
    QWidget* build();
    QWidget* daysCard();
    QWidget* monthHeader();
    QWidget* monthGrid();

    Repo& repo_;
    QString userId_;
    QDate month_;
    RepoBuilder* builder_;
};

// The rows of a month calendar, Monday first.
int weekRowsOf(const QDate& firstOfMonth);
