/*
 * Edits coded flight plan text through lists, tick menus and digit fields that all work in one
 * loop. A user's choice is turned into a new text and handed to onChanged_, while value_ stays as
 * it was; the owner accepts the choice by calling setValue, which redraws the control without
 * reporting again. After the callback the lists and menus are set from value_ once more, so a
 * choice the owner did not take up disappears. The prefixed field and the item 18 tools are built
 * from the simpler controls and split or rebuild one shared text for them.
 */
#include "ui/widgets/fpl_pickers.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The closed field of the multiple choice: the label's box with the text and an arrow.
class MultiAnchor : public QAbstractButton {
public:
    explicit MultiAnchor(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // A hint is drawn in the normal font and the hint colour, codes in the monospaced font and the
    // text colour.
    void setShown(const QString& text, bool hint)
    {
        text_ = text;
        hint_ = hint;
        update();
    }
    QSize sizeHint() const override { return {120, 34}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = displayThemeOf(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor edge = isEnabled() ? (hasFocus() ? s.primary : s.outline) : s.outlineVariant;
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel pen on pixel centres; without it the antialiased
        // edge would blur over two pixels and be clipped at the border.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QColor ink = hint_ ? s.onSurfaceVariant : s.onSurface;
        if (!isEnabled()) ink.setAlphaF(0.38f);
        const QFont f = hint_ ? font() : monospaceFont(font());
        p.setFont(f);
        p.setPen(ink);
        // Keeps 30 pixels free on the right for the 24-pixel arrow, which starts 28 pixels from
        // the edge.
        const QRect box = rect().adjusted(8, 0, -30, 0);
        paintLabel(p, box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text_, Qt::ElideRight, box.width()));
        paintMaterialIcon(p, QRectF(width() - 28, (height() - 24) / 2.0, 24, 24), QStringLiteral("arrow_drop_down"), ink);
    }

private:
    QString text_;
    bool hint_ = false;
};

} // namespace

FplCodeDropdown::FplCodeDropdown(const QString& label, QList<FplCode> codes, const QString& value,
                                 std::function<void(const QString&)> onChanged, double width,
                                 FplCodeDropdownOptions options, QWidget* parent)
    : QWidget(parent), label_(label), codes_(std::move(codes)), value_(value), onChanged_(std::move(onChanged)),
      options_(std::move(options))
{
    setFixedWidth(qRound(width));
    combo_ = new CodeCombo(this);
    // Together with the minimum length of 1 this stops a long entry from widening the box beyond
    // the fixed width.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(1);
    fieldColumn(this, label_, combo_, options_.helper, &helper_);
    // activated comes from a user's choice and not from setCurrentIndex, so rebuild cannot report
    // a change by itself. It also fires when the current entry is picked again.
    connect(combo_, &QComboBox::activated, this, &FplCodeDropdown::chosen);
    rebuild();
}

bool FplCodeDropdown::isKnown() const
{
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

// Refills the whole list each time, because a code missing from the table needs an entry of its
// own that must go when the value changes.
void FplCodeDropdown::rebuild()
{
    const QString code = currentCode();
    const bool known = isKnown();
    // The name follows the value: label "Rules" with value " v " gives "Rules-V". A lookup by name
    // has to use the code now shown.
    combo_->setObjectName(label_ + QLatin1Char('-') + code);
    // Clearing and filling move the current index; listeners on the exposed combo must not take
    // that for a choice.
    const QSignalBlocker quiet(combo_);
    combo_->clear();
    if (options_.noneLabel) {
        combo_->addItem(*options_.noneLabel, QString());
        combo_->setItemData(0, hintColour(this), Qt::ForegroundRole);
    }
    // Without this entry findData would give -1 for an unknown code and the closed box would look
    // empty although a value is set.
    if (!code.isEmpty() && !known) combo_->addItem(code, code);
    for (const FplCode& c : codes_) combo_->addItem(c.code + QStringLiteral(" · ") + c.label, c.code);

    // Stays at -1 for an empty value when there is no none entry. Where there is one, it was added
    // first and so has index 0.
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

// The combo has already moved to the picked entry when this runs. With "V" set and "I" picked, "I"
// is reported; unless the callback calls setValue, the rebuild shows "V" again.
void FplCodeDropdown::chosen(int index)
{
    if (!options_.enabled || index < 0) return;
    const QString code = combo_->itemData(index).toString();
    // Turns null if the callback deletes this widget, for example by rebuilding the form; rebuild
    // would then work on destroyed members.
    QPointer<FplCodeDropdown> self(this);
    if (onChanged_) onChanged_(code);
    // The owner may have given a new value meanwhile; otherwise the old one shows again.
    if (self) rebuild();
}

// --- several codes ---

void StayOpenMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->position().toPoint());
    // QMenu closes when it handles a release on an entry, so check entries are triggered here and
    // the event is not passed on. A click on a disabled one is swallowed too, which keeps the menu
    // open.
    if (action && action->isCheckable()) {
        if (action->isEnabled()) action->trigger();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void StayOpenMenu::keyPressEvent(QKeyEvent* event)
{
    QAction* action = activeAction();
    const bool select = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // The same for the keyboard: these keys would otherwise trigger the entry and close the menu.
    // Other keys, such as arrows and Escape, keep QMenu's handling.
    if (select && action && action->isCheckable()) {
        if (action->isEnabled()) action->trigger();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

FplMultiDropdown::FplMultiDropdown(const QString& label, QList<FplCode> codes, const QString& value,
                                   std::function<void(const QString&)> onChanged, double width,
                                   FplMultiDropdownOptions options, QWidget* parent)
    : QWidget(parent), codes_(std::move(codes)), value_(value), onChanged_(std::move(onChanged)),
      options_(std::move(options))
{
    setFixedWidth(qRound(width));
    auto* anchor = new MultiAnchor(this);
    anchor->setObjectName(QStringLiteral("multi-anchor"));
    anchor_ = anchor;
    fieldColumn(this, label, anchor_, std::nullopt);
    menu_ = new StayOpenMenu(this);
    for (const FplCode& c : codes_) {
        QAction* a = menu_->addAction(c.code + QStringLiteral(" · ") + c.label);
        a->setCheckable(true);
        a->setData(c.code);
        // trigger() has flipped the tick before this runs; toggle works from value_ instead, and
        // syncMenu then corrects the tick.
        connect(a, &QAction::triggered, this, [this, code = c.code] { toggle(code); });
    }
    connect(anchor, &QAbstractButton::clicked, this, &FplMultiDropdown::openOrClose);
    // Needs both anchor_ and menu_, so it has to come after they are built.
    setValue(value);
}

// Derived from value_ on each call, never from the ticks in the menu. A code written twice counts
// once, which matters for the maxSelected limit.
QStringList FplMultiDropdown::ticked() const
{
    QStringList set;
    for (const QString& c : FplCodes::split(value_, codes_))
        if (!set.contains(c)) set << c;
    return set;
}

QString FplMultiDropdown::shownText() const { return FplCodes::join(ticked(), codes_); }

void FplMultiDropdown::setValue(const QString& value)
{
    value_ = value;
    // The cast holds because the constructor, the one place that sets anchor_, puts a MultiAnchor
    // there.
    auto* anchor = static_cast<MultiAnchor*>(anchor_);
    if (ticked().isEmpty()) anchor->setShown(options_.emptyText.value_or(QString()), true);
    else anchor->setShown(shownText(), false);
    anchor_->setEnabled(options_.enabled);
    syncMenu();
}

// Sets ticks through setChecked, which does not emit triggered, so this cannot lead back into
// toggle.
void FplMultiDropdown::syncMenu()
{
    const QStringList set = ticked();
    const bool full = options_.maxSelected && set.size() >= *options_.maxSelected;
    for (QAction* a : menu_->actions()) {
        const bool on = set.contains(a->data().toString());
        a->setChecked(on);
        // At the limit the unticked entries are disabled while ticked ones stay usable; with a
        // limit of 8 and 8 ticked, one must be removed before another can be added.
        a->setEnabled(on || !full);
    }
}

void FplMultiDropdown::openOrClose()
{
    if (!options_.enabled) return;
    if (menu_->isVisible()) {
        menu_->hide();
        return;
    }
    syncMenu();
    menu_->setMinimumWidth(anchor_->width());
    menu_->popup(anchor_->mapToGlobal(QPoint(0, anchor_->height())));
}

// Reports the set with the code added or removed and leaves value_ alone. It is public, so it
// checks the limit itself and does not rely on disabled menu entries; a code beyond the limit
// reports nothing.
void FplMultiDropdown::toggle(const QString& code)
{
    QStringList set = ticked();
    if (set.contains(code)) set.removeAll(code);
    else if (!options_.maxSelected || set.size() < *options_.maxSelected) set << code;
    else return syncMenu();
    // A newly ticked code is last in the set here, so a join function of the owner's must do its
    // own ordering if order matters.
    const QString text = options_.join ? options_.join(set) : FplCodes::join(set, codes_);
    QPointer<FplMultiDropdown> self(this);
    if (onChanged_) onChanged_(text);
    // If the owner called setValue this changes nothing; if not, it takes back the tick the click
    // has flipped.
    if (self) syncMenu();
}

// --- prefix and digits ---

DigitsField::DigitsField(const QString& value, std::function<void(const QString&)> onChanged, const QString& hint,
                         const QString& helper, bool enabled, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    edit_ = new QLineEdit(value, this);
    edit_->setObjectName(QStringLiteral("digits"));
    edit_->setFont(monospaceFont(font()));
    edit_->setPlaceholderText(hint);
    // Merely asks an on-screen keyboard for digits; letters can still be typed or pasted, so the
    // filter below is needed.
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    edit_->setEnabled(enabled);
    fieldColumn(this, QString(), edit_, helper);
    // textEdited is not emitted by setText, so setValue does not report. Typing "1a40" reports
    // "140"; only 0 to 9 pass, not the digits of other scripts.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString digits;
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
        if (onChanged_) onChanged_(digits);
    });
}

void DigitsField::setValue(const QString& value)
{
    // setText moves the cursor to the end and clears the undo history. Skipping an equal text lets
    // the user go on typing in the middle when the owner hands the reported digits back.
    if (value != edit_->text()) edit_->setText(value);
}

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
    // A new prefix keeps the digits: with "N" and "0140" shown, picking "K" reports "K0140". No
    // prefix and VFR are reported alone, which drops the digits.
    prefixList_ = new FplCodeDropdown(
        label, codes_, prefix(),
        [this](const QString& code) {
            if (!onChanged_) return;
            if (code.isEmpty() || code == u"VFR") onChanged_(code);
            else onChanged_(code + rest());
        },
        96, {.noneLabel = options_.prefixNoneLabel, .helper = std::nullopt, .enabled = options_.enabled}, this);
    // The prefix is read from value_ at the time of typing, so the owner must have handed back a
    // newly picked prefix before digits are joined to it. The field is created enabled because
    // sync decides that for its editor.
    digits_ = new DigitsField(
        rest(), [this](const QString& digits) { if (onChanged_) onChanged_(prefix() + digits); }, options_.hint,
        options_.helper, true, this);
    row->addWidget(prefixList_, 0, Qt::AlignTop);
    row->addWidget(digits_, 1, Qt::AlignTop);
    sync();
}

// splitPrefixed gives the digits first and the prefix second.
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
    // Digits can be typed only after a prefix that takes them; otherwise they would be reported
    // without a prefix or behind VFR.
    digits_->editor()->setEnabled(options_.enabled && !p.isEmpty() && p != u"VFR");
}

// --- item 18 ---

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
    // Works as a button with a list: the indicator is read first, then the selection is cleared so
    // that the box never keeps a choice. An indicator already in the text is not added twice and
    // nothing is reported.
    connect(add_, &QComboBox::activated, this, [this](int index) {
        const QString indicator = add_->itemData(index).toString();
        const QSignalBlocker quiet(add_);
        add_->setCurrentIndex(-1);
        if (!enabled_ || indicator.isEmpty()) return;
        for (const Item18Pair& p : FplCodes::splitItem18(value_))
            if (p.indicator == indicator) return;
        const QString text = value_.trimmed();
        // "DOF/240501" with RMK picked becomes "DOF/240501 RMK/"; an empty text becomes "RMK/".
        report(text.isEmpty() ? indicator + QLatin1Char('/') : text + QLatin1Char(' ') + indicator + QLatin1Char('/'));
    });

    // The lists start empty and are filled by sync at the end. Each callback reads value_ when a
    // choice is made, so it replaces its own part in the latest text the owner has set.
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
    // Has to come last, since it uses all four controls.
    sync();
}

void FplItem18Tools::setValue(const QString& value)
{
    value_ = value;
    sync();
}

void FplItem18Tools::sync()
{
    // The name carries the text length, so "DOF/240501" gives "fpl18-add-10" and each change of
    // length renames the box. The names of the other three end in their current part of the text.
    add_->setObjectName(QStringLiteral("fpl18-add-") + QString::number(value_.size()));
    {
        const QSignalBlocker quiet(add_);
        add_->setCurrentIndex(-1);
    }
    const QString sts = FplCodes::item18Text(value_, QStringLiteral("STS"));
    const QString per = FplCodes::item18Text(value_, QStringLiteral("PER"));
    const QString pbn = FplCodes::item18Text(value_, QStringLiteral("PBN"));
    sts_->setObjectName(QStringLiteral("fpl18-sts-") + sts);
    per_->setObjectName(QStringLiteral("fpl18-per-") + per);
    pbn_->setObjectName(QStringLiteral("fpl18-pbn-") + pbn);
    // Setting the lists does not call their callbacks, so sync cannot end up in report.
    sts_->setValue(sts);
    per_->setValue(per);
    pbn_->setValue(pbn);
}

// Common way out for all four controls. It does not store the new text: the owner's setValue does,
// often within the callback, and the sync afterwards returns the lists to value_ if the owner kept
// the old text. The guard covers a callback that deletes this widget.
void FplItem18Tools::report(const QString& item18)
{
    QPointer<FplItem18Tools> self(this);
    if (onChanged_) onChanged_(item18);
    if (self) sync();
}
