#pragma once

// Several codes of a coded flight plan item, ticked together. It shows the text it is given
// (setValue) and reports a new text through onChanged; it stores nothing.

#include "planning/fpl_codes.h"
#include "ui/widgets/stay_open_menu.h"

#include <QWidget>

#include <functional>
#include <optional>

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
