#pragma once

#include "model/sync_record.h"
#include "ui/profile/private_details.h"

#include <QString>
#include <QWidget>

class AutoField;
class Person;

// The tax code of a person: the stored code, else the one computed from the person's data, with
// the automatic look while it follows the computed code or the signed-in person's health card.
class TaxCodeField : public QWidget {
    Q_OBJECT
public:
    TaxCodeField(const Person& person, PersonSave save, QWidget* parent = nullptr);
    // The code read from the signed-in person's health card ("" when none).
    void setCardCode(const QString& code);
    AutoField* field() const { return field_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    SyncRecord record_;
    PersonSave save_;
    QString card_;
    QString identity_;
    bool watching_ = false;
    AutoField* field_ = nullptr;
};
