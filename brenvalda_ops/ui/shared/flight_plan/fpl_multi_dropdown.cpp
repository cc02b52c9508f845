/*
 * Draws a closed field that opens a checkable menu and turns each tick into a new text for the
 * owner. The text in value_ is the one source for what is shown: ticked() splits it afresh on each
 * call, and both the field's text and the menu's marks come from that. A click on a menu entry
 * runs toggle(), which hands the changed text to onChanged_ but leaves value_ alone. The owner
 * therefore has to pass the text back through setValue() for a tick to stay.
 */
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/field_column.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPointer>

namespace {

// The closed field of the multiple choice: the label's box with the text and an arrow.
class MultiAnchor : public QAbstractButton {
public:
    explicit MultiAnchor(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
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
        // The half pixel inset puts the one pixel pen on pixel centres, so the edge is crisp and
        // stays inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QColor ink = hint_ ? s.onSurfaceVariant : s.onSurface;
        if (!isEnabled()) ink.setAlphaF(0.38f);
        const QFont f = hint_ ? font() : monospaceFont(font());
        p.setFont(f);
        p.setPen(ink);
        // Keeps the right 30 pixels free for the arrow. A field 120 wide leaves 120 - 8 - 30 = 82
        // pixels for the text before it is elided.
        const QRect box = rect().adjusted(8, 0, -30, 0);
        paintLabel(p, box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text_, Qt::ElideRight, box.width()));
        paintMaterialIcon(p, QRectF(width() - 28, (height() - 24) / 2.0, 24, 24), QStringLiteral("arrow_drop_down"), ink);
    }

private:
    QString text_;
    bool hint_ = false;
};

} // namespace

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
        // triggered follows a user's choice and not setChecked(), so syncMenu() can set marks
        // without running toggle() again.
        connect(a, &QAction::triggered, this, [this, code = c.code] { toggle(code); });
    }
    connect(anchor, &QAbstractButton::clicked, this, &FplMultiDropdown::openOrClose);
    // Last, because it uses both anchor_ and menu_.
    setValue(value);
}

// Repeated codes are taken once, so that the count held against maxSelected is one of distinct
// codes.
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
    auto* anchor = static_cast<MultiAnchor*>(anchor_);
    if (ticked().isEmpty()) anchor->setShown(options_.emptyText.value_or(QString()), true);
    else anchor->setShown(shownText(), false);
    anchor_->setEnabled(options_.enabled);
    syncMenu();
}

void FplMultiDropdown::syncMenu()
{
    const QStringList set = ticked();
    // With maxSelected 2 and two codes ticked, the other entries go grey while the two ticked ones
    // stay enabled, so that one can be unticked to make room.
    const bool full = options_.maxSelected && set.size() >= *options_.maxSelected;
    for (QAction* a : menu_->actions()) {
        const bool on = set.contains(a->data().toString());
        a->setChecked(on);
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

// The action has already flipped its own mark when this runs, so the marks are set back from
// value_ afterwards. At the limit a further code is dropped without a report.
void FplMultiDropdown::toggle(const QString& code)
{
    QStringList set = ticked();
    if (set.contains(code)) set.removeAll(code);
    else if (!options_.maxSelected || set.size() < *options_.maxSelected) set << code;
    else return syncMenu();
    const QString text = options_.join ? options_.join(set) : FplCodes::join(set, codes_);
    // The callback may delete this widget, for instance by rebuilding the form around it, so it is
    // checked before the menu is touched.
    QPointer<FplMultiDropdown> self(this);
    if (onChanged_) onChanged_(text);
    if (self) syncMenu();
}
