/*
 * Edits the item 18 text of a flight plan through one box that appends an indicator and three
 * lists that set the STS/, PER/ and PBN/ parts. Each choice produces a complete new item 18 text,
 * which report hands to the owner. The owner answers through setValue, and sync then spreads the
 * text over the controls. value_ changes only there, so an edit the owner does not take up
 * disappears from the controls again.
 */
#include "ui/shared/flight_plan/fpl_item18_tools.h"

#include "planning/fpl_codes.h"
#include "ui/widgets/field_column.h"
#include "ui/widgets/flow_layout.h"

#include <QPointer>

#include <optional>

FplItem18Tools::FplItem18Tools(const QString& value, std::function<void(const QString&)> onChanged, bool enabled,
                               QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), enabled_(enabled)
{
    auto* flow = new FlowLayout(this, 10, 10);

    auto* addBox = new QWidget(this);
    addBox->setFixedWidth(260);
    add_ = new QComboBox(addBox);
    add_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    add_->setMinimumContentsLength(1);
    for (const FplCode& c : FplCodes::item18Indicators()) add_->addItem(c.code + QStringLiteral("/ · ") + c.label, c.code);
    fieldColumn(addBox, QStringLiteral("18 Add indicator"), add_, std::nullopt);
    connect(add_, &QComboBox::activated, this, [this](int index) {
        const QString indicator = add_->itemData(index).toString();
        // The box works as a menu: the choice is read first, then the selection is cleared so that
        // the same indicator can be picked again.
        const QSignalBlocker quiet(add_);
        add_->setCurrentIndex(-1);
        if (!enabled_ || indicator.isEmpty()) return;
        // An indicator already in the text is not added twice.
        for (const Item18Pair& p : FplCodes::splitItem18(value_))
            if (p.indicator == indicator) return;
        const QString text = value_.trimmed();
        // Adding RMK to "STS/HOSP" gives "STS/HOSP RMK/"; on an empty text it gives "RMK/", ready
        // for its content to be typed.
        report(text.isEmpty() ? indicator + QLatin1Char('/') : text + QLatin1Char(' ') + indicator + QLatin1Char('/'));
    });

    sts_ = new FplCodeDropdown(QStringLiteral("STS/ reason for special handling"), FplCodes::stsCodes(), QString(),
                               [this](const QString& code) { report(FplCodes::setItem18(value_, QStringLiteral("STS"), code)); },
                               260, {.noneLabel = QStringLiteral("None"), .helper = std::nullopt, .enabled = enabled}, this);
    per_ = new FplCodeDropdown(QStringLiteral("PER/ performance category"), FplCodes::perCodes(), QString(),
                               [this](const QString& code) { report(FplCodes::setItem18(value_, QStringLiteral("PER"), code)); },
                               220, {.noneLabel = QStringLiteral("None"), .helper = std::nullopt, .enabled = enabled}, this);
    pbn_ = new FplMultiDropdown(QStringLiteral("PBN/ capabilities"), FplCodes::pbnCodes(), QString(),
                                [this](const QString& codes) { report(FplCodes::setItem18(value_, QStringLiteral("PBN"), codes)); },
                                260, {.join = {}, .emptyText = QStringLiteral("none"), .enabled = enabled, .maxSelected = 8}, this);
    for (QWidget* w : {addBox, static_cast<QWidget*>(sts_), static_cast<QWidget*>(per_), static_cast<QWidget*>(pbn_)})
        flow->addWidget(w);
    add_->setEnabled(enabled);
    // The lists start out empty and get their values here; sync uses all four controls, so it must
    // come after they are made.
    sync();
}

void FplItem18Tools::setValue(const QString& value)
{
    value_ = value;
    sync();
}

void FplItem18Tools::sync()
{
    add_->setObjectName(QStringLiteral("fpl18-add-") + QString::number(value_.size()));
    {
        const QSignalBlocker quiet(add_);
        add_->setCurrentIndex(-1);
    }
    // The parts are read from the text on each sync, so edits made to item 18 elsewhere show up
    // here once setValue passes them in.
    const QString sts = FplCodes::item18Text(value_, QStringLiteral("STS"));
    const QString per = FplCodes::item18Text(value_, QStringLiteral("PER"));
    const QString pbn = FplCodes::item18Text(value_, QStringLiteral("PBN"));
    sts_->setObjectName(QStringLiteral("fpl18-sts-") + sts);
    per_->setObjectName(QStringLiteral("fpl18-per-") + per);
    pbn_->setObjectName(QStringLiteral("fpl18-pbn-") + pbn);
    sts_->setValue(sts);
    per_->setValue(per);
    pbn_->setValue(pbn);
}

void FplItem18Tools::report(const QString& item18)
{
    // The owner may delete these tools in the callback. If they remain, sync puts the controls
    // back in line with value_, whether or not it changed.
    QPointer<FplItem18Tools> self(this);
    if (onChanged_) onChanged_(item18);
    if (self) sync();
}
