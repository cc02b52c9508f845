/*
 * Edits a phone number as a chosen country plus a national number and reports the joined text
 * through onChanged_. The country is kept apart from the text, because a calling code alone does
 * not always name one. Neither handler writes value_: it changes only in setValue, so the owner
 * has to hand a reported text back there before a later change of country can build on it.
 */
#include "ui/shared/people/phone_field.h"

#include "ui/widgets/auto_field.h"
#include "ui/widgets/field_column.h"

#include <QHBoxLayout>
#include <QPointer>

PhoneField::PhoneField(const QString& value, std::function<void(const QString&)> onChanged, const QString& label,
                       QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), country_(PhoneCountry::split(value).first)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* left = new QWidget(this);
    left->setFixedWidth(118);
    prefix_ = new CodeCombo(left);
    prefix_->setObjectName(QStringLiteral("phone-prefix-") + label);
    // Sizes the closed box by a minimum length instead of its longest entry, so that long country
    // names do not push it past the fixed column.
    prefix_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    prefix_->setMinimumContentsLength(1);
    // The ISO code stored with each entry is the key by which showCountry and countryChosen find
    // the country.
    for (const PhoneCountry& c : PhoneCountry::all()) prefix_->addItem(entryText(c), c.iso);
    fieldColumn(left, QStringLiteral("Prefix"), prefix_, std::nullopt);
    connect(prefix_, &QComboBox::activated, this, &PhoneField::countryChosen);

    number_ = new AutoField(PhoneCountry::split(value).second,
                            [this](const QString& text) { numberCommitted(text); },
                            {.label = label, .lines = 1, .keyboard = KeyboardKind::phone, .automatic = false, .enabled = true},
                            this);
    row->addWidget(left, 0, Qt::AlignTop);
    row->addWidget(number_, 1, Qt::AlignTop);
    showCountry();
}

QString PhoneField::entryText(const PhoneCountry& c)
{
    return c.flag() + QLatin1Char(' ') + c.name + QStringLiteral(" +") + c.code;
}

QString PhoneField::shortText(const PhoneCountry& c) { return c.flag() + QStringLiteral(" +") + c.code; }

void PhoneField::showCountry()
{
    // Selecting the entry from code must not look like a change to listeners of the list.
    const QSignalBlocker quiet(prefix_);
    // By ISO code: Canada and the United States share their calling code.
    prefix_->setCurrentIndex(prefix_->findData(country_.iso));
    prefix_->setShown(shortText(country_), font(), textColour(this));
}

void PhoneField::setValue(const QString& value)
{
    value_ = value;
    // Countries that share a calling code (Canada and the United States) cannot be told apart
    // by the number: a value under the code of the chosen country keeps that country.
    const PhoneCountry read = PhoneCountry::split(value).first;
    // A blank value says nothing about the country, so the chosen one stays for the next number.
    if (!value.trimmed().isEmpty() && read.code != country_.code) {
        country_ = read;
        showCountry();
    }
    number_->setValue(PhoneCountry::split(value).second);
}

void PhoneField::countryChosen(int index)
{
    const QString iso = prefix_->itemData(index).toString();
    for (const PhoneCountry& c : PhoneCountry::all())
        if (c.iso == iso) country_ = c;
    showCountry();
    // With no national number there is nothing to report yet. The choice is still kept in
    // country_, and numberCommitted joins it with the number typed later.
    const QString national = PhoneCountry::split(value_).second;
    if (!national.isEmpty() && onChanged_) onChanged_(PhoneCountry::join(country_, national));
}

void PhoneField::numberCommitted(const QString& typed)
{
    const QString text = typed.trimmed();
    QPointer<PhoneField> self(this);
    // A number typed in international form brings its own country, which replaces the chosen one.
    // Other input is taken as national and joined with country_.
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1String("00"))) {
        const auto [country, national] = PhoneCountry::split(text);
        country_ = country;
        showCountry();
        if (onChanged_) onChanged_(PhoneCountry::join(country, national));
        return;
    }
    if (onChanged_) onChanged_(PhoneCountry::join(country_, text));
}
