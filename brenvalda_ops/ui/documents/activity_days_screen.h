#pragma once

#include "ui/documents/documents_page.h"
#include "util/dates.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The days of an activity that have duties or documents, newest first, with how many of their
// expected documents are complete.
class ActivityDaysScreen : public DocumentsPage {
    Q_OBJECT
public:
    static constexpr int firstDays = 40;
    static constexpr int moreDays = 60;

    ActivityDaysScreen(PeopleServices services, QString activityId, QWidget* parent = nullptr);
    int shownDays() const { return shown_; }
    // The date chooser of "Go to date" (first date, initial date, last date); none when cancelled.
    std::function<std::optional<QDate>(QWidget*, QDate, QDate, QDate)> pickDate;
    // Today as the date picker sees it.
    std::function<QDate()> today = [] { return localNow().date(); };

    // The picker's bounds: 1 January 2020 up to today plus 30 days.
    static QDate firstPickable() { return QDate(2020, 1, 1); }
    QDate lastPickable() const { return today().addDays(30); }

private:
    QWidget* build();
    void goToDate();

    QString activityId_;
    int shown_ = firstDays;
};
