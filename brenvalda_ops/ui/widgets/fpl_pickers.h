#pragma once

// Input controls for the coded items of an ICAO flight plan: one code from a list, several
// codes ticked together, a code prefix with digits (speeds such as N0140, levels such as
// F085) and the item 18 toolbar. Each shows the text it is given (setValue) and reports a new
// text through onChanged; none of them stores anything.

#include "planning/fpl_codes.h"

#include "ui/widgets/field_column.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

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

// A menu that stays open while its check entries are toggled.
class StayOpenMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

struct FplMultiDropdownOptions {
    // Turns the ticked codes into the reported text; FplCodes::join with the table otherwise.
    std::function<QString(const QStringList&)> join = {};
    // Shown when nothing is ticked.
    std::optional<QString> emptyText = {};
    bool enabled = true;
    std::optional<int> maxSelected = {};
};

class FplMultiDropdown : public QWidget {
    Q_OBJECT
public:
    FplMultiDropdown(const QString& label, QList<FplCode> codes, const QString& value,
                     std::function<void(const QString&)> onChanged, double width, FplMultiDropdownOptions options = {},
                     QWidget* parent = nullptr);

    void setValue(const QString& value);
    QStringList ticked() const;
    // The codes written together in table order, as the field shows them.
    QString shownText() const;
    bool showsEmptyText() const { return ticked().isEmpty(); }
    QWidget* anchor() const { return anchor_; }
    StayOpenMenu* menu() const { return menu_; }
    void toggle(const QString& code);

private:
    void syncMenu();
    void openOrClose();

    QList<FplCode> codes_;
    QString value_;
    std::function<void(const QString&)> onChanged_;
    FplMultiDropdownOptions options_;
    QWidget* anchor_;
    StayOpenMenu* menu_;
};

// A single-line field for digits: shows what is typed, reports only its digits.
class DigitsField : public QWidget {
    Q_OBJECT
public:
    DigitsField(const QString& value, std::function<void(const QString&)> onChanged, const QString& hint = {},
                const QString& helper = {}, bool enabled = true, QWidget* parent = nullptr);
    // Shown when it differs from the text in the field.
    void setValue(const QString& value);
    QLineEdit* editor() const { return edit_; }

private:
    std::function<void(const QString&)> onChanged_;
    QLineEdit* edit_;
};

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
    void report(const QString& item18);

    QString value_;
    std::function<void(const QString&)> onChanged_;
    bool enabled_;
    QComboBox* add_;
    FplCodeDropdown* sts_;
    FplCodeDropdown* per_;
    FplMultiDropdown* pbn_;
};
