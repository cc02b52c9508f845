#pragma once

// The form of one power check: one card per engine with its values and the verdict, and notes.

#include "maintenance/power_check.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AutoField;
class QFrame;
class QLabel;
class QToolButton;
class Repo;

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
