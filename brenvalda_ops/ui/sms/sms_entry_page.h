#pragma once

#include "model/field_changes.h"

#include <QCoroTask>
#include <QWidget>

class BuiltPage;
class Repo;

// One document entry: its title, date, text and attachments.
class SmsEntryPage : public QWidget {
    Q_OBJECT
public:
    SmsEntryPage(Repo& repo, const QString& entryId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    void write(const FieldChanges& changes);
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};
