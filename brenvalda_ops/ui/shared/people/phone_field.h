#pragma once

// An international phone number: a list of calling codes beside the national number. The
// stored form is "+", the calling code, a space and the national number, or the empty text.
// It reports a new stored text when the country changes or a number is committed and stores
// nothing itself.

#include "personnel/phone_prefix.h"

#include <QWidget>

#include <functional>

class AutoField;
class CodeCombo;

class PhoneField : public QWidget {
    Q_OBJECT
public:
    PhoneField(const QString& value, std::function<void(const QString&)> onChanged, const QString& label,
               QWidget* parent = nullptr);

    // A value from outside; a non-blank one under another calling code also sets the country.
    void setValue(const QString& value);
    const PhoneCountry& country() const { return country_; }
    CodeCombo* prefixList() const { return prefix_; }
    AutoField* number() const { return number_; }

    // "flag name +code" in the open list, "flag +code" in the closed box.
    static QString entryText(const PhoneCountry& country);
    static QString shortText(const PhoneCountry& country);

private:
    void showCountry();
    void countryChosen(int index);
    void numberCommitted(const QString& text);

    QString value_;
    std::function<void(const QString&)> onChanged_;
    PhoneCountry country_;
    CodeCombo* prefix_;
    AutoField* number_;
};
