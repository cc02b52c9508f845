#pragma once

// The documents tab: bases and their activities, the days of an activity that have duties or
// documents, and the duties of one day with how many of their expected documents are
// complete; each leads on to the day view. Every page follows the store live.

#include "ui/documents/pdf_import.h"
#include "ui/widgets/people_services.h"
#include "util/dates.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class PageScaffold;
class RepoBuilder;

// The services the documents pages use; what is not given is taken from the window's
// services when the page is first shown.
class DocumentsPage : public QWidget {
    Q_OBJECT
public:
    DocumentsPage(PeopleServices services, QWidget* parent);
    const PeopleServices& services() const { return services_; }
    PageScaffold* scaffold() const { return scaffold_; }
    RepoBuilder* builder() const { return builder_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Called once the services are known, before the first build.
    virtual void started() {}
    void setUp(const QString& title, std::function<QWidget*()> build);

    PeopleServices services_;
    PageScaffold* scaffold_ = nullptr;
    RepoBuilder* builder_ = nullptr;
    bool started_ = false;
};

class DocumentsScreen : public DocumentsPage {
    Q_OBJECT
public:
    explicit DocumentsScreen(PeopleServices services, QWidget* parent = nullptr);
    // The open-file step of "Open a PDF to correct it".
    ChoosePdf choosePdf = choosePdfWithDialog;

private:
    QWidget* build();
};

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

class DutiesOfDayScreen : public DocumentsPage {
    Q_OBJECT
public:
    DutiesOfDayScreen(PeopleServices services, QString activityId, QString date, QWidget* parent = nullptr);

private:
    QWidget* build();

    QString activityId_;
    QString date_;
};
