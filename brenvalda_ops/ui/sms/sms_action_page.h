/*
 * Declares the page for a single action, whose parts are rebuilt from the repo by build() and its
 * helpers.
 */
#pragma once

#include "model/field_changes.h"

#include <QCoroTask>
#include <QWidget>

class BuiltPage;
class Repo;
class SmsAction;

// One follow-up action: what, by whom, by when, and whether it is done.
class SmsActionPage : public QWidget {
    Q_OBJECT
public:
    SmsActionPage(Repo& repo, const QString& actionId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QWidget* actionCard(const SmsAction& action, bool manager, const QString& today);
    QWidget* dueRow(const SmsAction& action, bool manager, const QString& today);
    QWidget* doneSection(const SmsAction& action, bool manager, const QString& today, const QString& meId);
    void write(const FieldChanges& changes);
    QCoro::Task<> remove();
    // Held by reference, so the repo must outlive the page.
    Repo& repo_;
    // Only the id is kept; the action itself is looked up in build().
    QString id_;
};
