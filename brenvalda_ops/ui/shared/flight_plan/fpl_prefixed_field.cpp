/*
 * Splits one coded text into a prefix list and a digits editor, and joins the two again when
 * either is edited. prefix() and rest() cut value_ afresh on each call, so an edit is combined
 * with the other part as setValue() last gave it. The owner has to pass the reported text back for
 * later edits to build on it.
 */
#include "ui/shared/flight_plan/fpl_prefixed_field.h"

#include <QHBoxLayout>
#include <QLineEdit>

FplPrefixedField::FplPrefixedField(const QString& label, QList<FplCode> codes, const QString& value,
                                   std::function<void(const QString&)> onChanged, double width,
                                   FplPrefixedFieldOptions options, QWidget* parent)
    : QWidget(parent), codes_(std::move(codes)), value_(value), onChanged_(std::move(onChanged)),
      options_(std::move(options))
{
    setFixedWidth(qRound(width));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    prefixList_ = new FplCodeDropdown(
        label, codes_, prefix(),
        [this](const QString& code) {
            if (!onChanged_) return;
            // An empty prefix and VFR take no digits: with N0140 held, picking F reports F0140,
            // while picking VFR reports VFR alone.
            if (code.isEmpty() || code == u"VFR") onChanged_(code);
            else onChanged_(code + rest());
        },
        96, {.noneLabel = options_.prefixNoneLabel, .helper = std::nullopt, .enabled = options_.enabled}, this);
    digits_ = new DigitsField(
        rest(), [this](const QString& digits) { if (onChanged_) onChanged_(prefix() + digits); }, options_.hint,
        options_.helper, true, this);
    row->addWidget(prefixList_, 0, Qt::AlignTop);
    row->addWidget(digits_, 1, Qt::AlignTop);
    sync();
}

QString FplPrefixedField::prefix() const { return FplCodes::splitPrefixed(value_, codes_).second; }

QString FplPrefixedField::rest() const { return FplCodes::splitPrefixed(value_, codes_).first; }

void FplPrefixedField::setValue(const QString& value)
{
    value_ = value;
    sync();
}

void FplPrefixedField::sync()
{
    const QString p = prefix();
    prefixList_->setValue(p);
    digits_->setValue(rest());
    // Digits can be typed only after a prefix that takes them.
    digits_->editor()->setEnabled(options_.enabled && !p.isEmpty() && p != u"VFR");
}
