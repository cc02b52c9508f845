#pragma once

#include "model/field_changes.h"

#include <QCoroTask>
#include <QWidget>

class AutoField;
class BuiltPage;
class Occurrence;
class Repo;
class SyncRecord;
struct AutoFieldOptions;

// One safety report: what happened, the safety office's review and the follow-up actions.
class OccurrencePage : public QWidget {
    Q_OBJECT
public:
    OccurrencePage(Repo& repo, const QString& reportId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QWidget* reportHeader(const Occurrence& report);
    QWidget* whatHappenedCard(const Occurrence& report, bool manager);
    QWidget* reviewCard(const Occurrence& report, bool manager);
    // A text field of the record, open to safety managers only.
    AutoField* textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options);
    void write(const FieldChanges& changes);
    void addToRegister();
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};
