#pragma once

// The narrow displays' page of one section, looked up again on every change of the store.

#include <QWidget>

class Repo;

class ChecklistSectionPage : public QWidget {
    Q_OBJECT
public:
    ChecklistSectionPage(Repo& repo, const QString& checklistId, const QString& sectionId, const QString& helicopterId,
                         QWidget* parent = nullptr);
};
