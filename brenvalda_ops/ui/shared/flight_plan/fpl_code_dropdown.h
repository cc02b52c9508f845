#pragma once

// One code of a coded item of an ICAO flight plan, chosen from a list. It shows the text it is
// given (setValue) and reports a new text through onChanged; it stores nothing.

#include "planning/fpl_codes.h"
#include "ui/widgets/field_column.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

struct FplCodeDropdownOptions {
    // Offers an entry for no code.
    std::optional<QString> noneLabel = {};
    std::optional<QString> helper = {};
    bool enabled = true;
};

class FplCodeDropdown : public QWidget {
    Q_OBJECT
public:
    FplCodeDropdown(const QString& label, QList<FplCode> codes, const QString& value,
                    std::function<void(const QString&)> onChanged, double width, FplCodeDropdownOptions options = {},
                    QWidget* parent = nullptr);

    void setValue(const QString& value);
    // The value trimmed and in upper case.
    QString currentCode() const { return value_.trimmed().toUpper(); }
    bool isKnown() const;
    CodeCombo* combo() const { return combo_; }
    // The code of every entry, in order ("" for the none entry).
    QStringList entryCodes() const;
    QLabel* helperLabel() const { return helper_; }

private:
    void rebuild();
    void chosen(int index);

    QString label_;
    QList<FplCode> codes_;
    QString value_;
    std::function<void(const QString&)> onChanged_;
    FplCodeDropdownOptions options_;
    CodeCombo* combo_;
    QLabel* helper_ = nullptr;
};
