#pragma once

// Engine power checks: recording one from a power-check checklist, its form with one card per
// engine and the verdict against the chart, and the log of a helicopter.

#include "maintenance/power_check.h"
#include "model/checklists.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

class AutoField;
class QFrame;
class QToolButton;
class Repo;

// "+12", "+12.5", "-3".
QString powerMarginText(double margin);
// A reading as stored: whole numbers without decimals, others in their shortest form with a decimal.
QString powerReadingText(const Json& stored);
// The log line of one engine.
QString powerEngineLine(const PowerCheck& check, int engine);
// Whether the signed-in person may change the check.
bool mayEditPowerCheck(const Repo& repo, const PowerCheck& check);

class PowerCheckActions : public QWidget {
    Q_OBJECT
public:
    PowerCheckActions(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const QString& helicopterId,
                      QWidget* parent = nullptr);
    // Records a new check and gives its id; none without a signed-in person.
    static std::optional<QString> record(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                         const QString& helicopterId);
};

class PowerResult : public QLabel {
    Q_OBJECT
public:
    PowerResult(const PowerCheckEngine& engine, bool failOnEqual, QWidget* parent = nullptr);
};

class PowerCheckForm : public QWidget {
    Q_OBJECT
public:
    PowerCheckForm(Repo& repo, const QString& id, QWidget* parent = nullptr);
    ~PowerCheckForm() override;

    // Commits what is typed, then removes the check when it was left empty.
    void leave();

private:
    QWidget* build();
    QToolButton* removeButton();
    QLabel* headLine(const PowerCheck& check);
    QFrame* engineCard(const PowerCheck& check, int n, bool mayEdit);
    AutoField* valueField(const PowerCheckEngine& engine, int n, const PowerCheckValue& value, bool mayEdit);

    Repo& repo_;
    QString id_;
    QList<QPointer<AutoField>> fields_;
    bool left_ = false;
};

class PowerCheckLogScreen : public QWidget {
    Q_OBJECT
public:
    PowerCheckLogScreen(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
};
