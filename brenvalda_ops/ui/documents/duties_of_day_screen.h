#pragma once

#include "ui/documents/documents_page.h"

#include <QString>

// The duties of one day with how many of their expected documents are complete; each leads on
// to the day view.
class DutiesOfDayScreen : public DocumentsPage {
    Q_OBJECT
public:
    DutiesOfDayScreen(PeopleServices services, QString activityId, QString date, QWidget* parent = nullptr);

private:
    QWidget* build();

    QString activityId_;
    QString date_;
};
