#pragma once

// The allowance per trip of each role, paid with the paycheck.

#include <QHash>
#include <QString>
#include <QWidget>

class QLineEdit;
class Repo;

class AllowancesScreen : public QWidget {
    Q_OBJECT
public:
    explicit AllowancesScreen(Repo& repo, QWidget* parent = nullptr);
    void save();
    QLineEdit* field(const QString& roleKey) const { return fields_.value(roleKey); }

private:
    Repo& repo_;
    QHash<QString, QLineEdit*> fields_;
};
