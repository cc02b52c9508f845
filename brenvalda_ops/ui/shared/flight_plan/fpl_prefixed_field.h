#pragma once

// A flight plan code prefix with digits: speeds such as N0140, levels such as F085. It shows the
// text it is given (setValue) and reports a new text through onChanged; it stores nothing.

#include "planning/fpl_codes.h"
#include "ui/shared/flight_plan/fpl_code_dropdown.h"
#include "ui/widgets/digits_field.h"

#include <QWidget>

#include <functional>
#include <optional>

struct FplPrefixedFieldOptions {
    QString hint = {};
    QString helper = {};
    bool enabled = true;
    std::optional<QString> prefixNoneLabel = {};
};

class FplPrefixedField : public QWidget {
    Q_OBJECT
public:
    FplPrefixedField(const QString& label, QList<FplCode> codes, const QString& value,
                     std::function<void(const QString&)> onChanged, double width, FplPrefixedFieldOptions options = {},
                     QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString prefix() const;
    QString rest() const;
    FplCodeDropdown* prefixList() const { return prefixList_; }
    DigitsField* digits() const { return digits_; }

private:
    void sync();

    QList<FplCode> codes_;
    QString value_;
    std::function<void(const QString&)> onChanged_;
    FplPrefixedFieldOptions options_;
    FplCodeDropdown* prefixList_;
    DigitsField* digits_;
};
