/*
 * Shows one flight plan code in a combo box and passes the user's choice to the owner. The entries
 * are built anew from value_ whenever the value is set or a choice has been reported. A choice
 * does not change value_; it lasts only if the owner answers with setValue.
 */
#include "ui/shared/flight_plan/fpl_code_dropdown.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

FplCodeDropdown::FplCodeDropdown(const QString& label, QList<FplCode> codes, const QString& value,
                                 std::function<void(const QString&)> onChanged, double width,
                                 FplCodeDropdownOptions options, QWidget* parent)
    : QWidget(parent), label_(label), codes_(std::move(codes)), value_(value), onChanged_(std::move(onChanged)),
      options_(std::move(options))
{
    setFixedWidth(qRound(width));
    combo_ = new CodeCombo(this);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(1);
    fieldColumn(this, label_, combo_, options_.helper, &helper_);
    connect(combo_, &QComboBox::activated, this, &FplCodeDropdown::chosen);
    rebuild();
}

bool FplCodeDropdown::isKnown() const
{
    // Compares the trimmed, upper-case value, so the codes in the list must be upper case to
    // match.
    const QString code = currentCode();
    return std::any_of(codes_.begin(), codes_.end(), [&](const FplCode& c) { return c.code == code; });
}

QStringList FplCodeDropdown::entryCodes() const
{
    QStringList out;
    for (int i = 0; i < combo_->count(); ++i) out << combo_->itemData(i).toString();
    return out;
}

void FplCodeDropdown::setValue(const QString& value)
{
    value_ = value;
    rebuild();
}

void FplCodeDropdown::rebuild()
{
    const QString code = currentCode();
    const bool known = isKnown();
    combo_->setObjectName(label_ + QLatin1Char('-') + code);
    // Clearing and refilling moves the current index, which must not reach listeners as a change.
    const QSignalBlocker quiet(combo_);
    combo_->clear();
    if (options_.noneLabel) {
        combo_->addItem(*options_.noneLabel, QString());
        combo_->setItemData(0, hintColour(this), Qt::ForegroundRole);
    }
    // A code missing from the list gets its own entry, so a value such as "zz" still shows, as
    // "ZZ", and can be selected.
    if (!code.isEmpty() && !known) combo_->addItem(code, code);
    for (const FplCode& c : codes_) combo_->addItem(c.code + QStringLiteral(" · ") + c.label, c.code);

    int selected = -1;
    if (!code.isEmpty()) selected = combo_->findData(code);
    else if (options_.noneLabel) selected = 0;
    combo_->setCurrentIndex(selected);
    if (selected < 0)
        combo_->setShown(QString(), font(), textColour(this));
    else if (code.isEmpty())
        combo_->setShown(*options_.noneLabel, font(), hintColour(this));
    else if (!known)
        combo_->setShown(code, font(), textColour(this));
    else
        combo_->setShown(code, monospaceFont(font()), textColour(this));
    combo_->setEnabled(options_.enabled);
}

void FplCodeDropdown::chosen(int index)
{
    if (!options_.enabled || index < 0) return;
    const QString code = combo_->itemData(index).toString();
    // The callback may delete this widget, so the rebuild depends on the guarded pointer.
    QPointer<FplCodeDropdown> self(this);
    if (onChanged_) onChanged_(code);
    // The owner may have given a new value meanwhile; otherwise the old one shows again.
    if (self) rebuild();
}
