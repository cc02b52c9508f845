/*
 * Declares the item 18 controls, which keep a copy of the text to work from and leave storing it
 * to the owner.
 */
#pragma once

#include "ui/shared/flight_plan/fpl_code_dropdown.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

// Adds item 18 indicators and sets its STS/, PER/ and PBN/ parts from lists.
class FplItem18Tools : public QWidget {
    Q_OBJECT
public:
    FplItem18Tools(const QString& value, std::function<void(const QString&)> onChanged, bool enabled = true,
                   QWidget* parent = nullptr);

    void setValue(const QString& value);
    QComboBox* addIndicator() const { return add_; }
    FplCodeDropdown* sts() const { return sts_; }
    FplCodeDropdown* per() const { return per_; }
    FplMultiDropdown* pbn() const { return pbn_; }

private:
    void sync();
    // Takes the whole new item 18 text, not just the changed part.
    void report(const QString& item18);

    // The text last given by the owner; choices are worked out from it but not written to it.
    QString value_;
    std::function<void(const QString&)> onChanged_;
    bool enabled_;
    QComboBox* add_;
    FplCodeDropdown* sts_;
    FplCodeDropdown* per_;
    FplMultiDropdown* pbn_;
};
