#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class Repo;
class QLineEdit;
class Person;

// A person's own change of the pay: a fixed amount, a percentage on top; written on "Save".
class PersonPayDialog : public QDialog {
    Q_OBJECT
public:
    PersonPayDialog(QWidget* context, Repo& repo, const Person& person);
    void save();

private:
    Repo& repo_;
    QString personId_;
    QMap<QString, QLineEdit*> amounts_;
    QMap<QString, QLineEdit*> percents_;
};
