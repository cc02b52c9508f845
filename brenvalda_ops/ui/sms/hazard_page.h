#pragma once

#include "model/field_changes.h"

#include <QCoroTask>
#include <QWidget>

class AutoField;
class BuiltPage;
class Hazard;
class Repo;
class SyncRecord;
struct AutoFieldOptions;

// One hazard: what it is, its risk before and after mitigation, and the follow-through.
class HazardPage : public QWidget {
    Q_OBJECT
public:
    HazardPage(Repo& repo, const QString& hazardId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QWidget* hazardCard(const Hazard& hazard, bool manager);
    QWidget* riskCard(const Hazard& hazard, bool manager);
    QWidget* followThroughCard(const Hazard& hazard, bool manager);
    // A text field of the record, open to safety managers only.
    AutoField* textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options);
    void write(const FieldChanges& changes);
    QCoro::Task<> remove();
    Repo& repo_;
    QString id_;
};
