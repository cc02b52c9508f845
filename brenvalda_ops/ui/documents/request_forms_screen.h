#pragma once

// The company's request forms: the list of forms beside the panel that fills the chosen one.

#include "personnel/request_forms.h"
#include "ui/widgets/people_services.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class RequestFormPanel;

class RequestFormsScreen : public QWidget {
    Q_OBJECT
public:
    explicit RequestFormsScreen(PeopleServices services, QWidget* parent = nullptr);
    RequestFormPanel* panel() const { return panel_; }

private:
    void select(const QString& formId);
    QList<RequestForm> forms_;
    QHash<QString, class QPushButton*> rows_;
    RequestFormPanel* panel_;
};
