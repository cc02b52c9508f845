#pragma once

// What a day is worth: the company's amount per role and pay item, and a person's own change
// (a fixed amount, a percentage on top). Nothing is written until "Save".

#include <QMap>
#include <QWidget>

class Repo;
class QLineEdit;
class Person;

class PayRatesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PayRatesScreen(Repo& repo, QWidget* parent = nullptr);
    void save();

private:
    QWidget* buildRolesCard();
    QWidget* buildPersonalCard();
    QLineEdit* field(const QString& roleKey, const QString& itemKey, const QString& stored);

    Repo& repo_;
    // By role key + "." + item key; made on the first build and kept while the page lives.
    QMap<QString, QLineEdit*> fields_;
};

// "Service day: €90 · Travel day: -5%".
QString payRatesPersonalLine(const Person& person);
