/*
 * Stacks a title, a field and a helper text in one column, and paints a drop-down whose closed
 * text is independent of its entries. setShown keeps text, font and colour until the next paint
 * event reads them, so the owner has to call it again whenever the selection changes.
 */
#include "ui/widgets/field_column.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"

#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

QColor hintColour(const QWidget* w) { return displayThemeOf(w).scheme.onSurfaceVariant; }

QColor textColour(const QWidget* w) { return displayThemeOf(w).scheme.onSurface; }

QVBoxLayout* fieldColumn(QWidget* owner, const QString& label, QWidget* field, const std::optional<QString>& helper,
                         QLabel** helperOut)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!label.isEmpty()) {
        auto* title = new QLabel(label, owner);
        title->setProperty("fieldLabel", true);
        column->addWidget(title);
    }
    column->addWidget(field);
    if (helper && !helper->isEmpty()) {
        auto* help = new QLabel(*helper, owner);
        help->setProperty("fieldHelper", true);
        help->setWordWrap(true);
        // Three text lines plus 2 pixels: at a line spacing of 17 the label stops at 53 pixels,
        // and longer text is cut off.
        help->setMaximumHeight(3 * help->fontMetrics().lineSpacing() + 2);
        column->addWidget(help);
        if (helperOut) *helperOut = help;
    }
    // Takes up spare height below, so that title, field and helper stay together at the top.
    column->addStretch(1);
    return column;
}

QFont monospaceFont(const QFont& base)
{
    QFont f = base;
    f.setFamily(QStringLiteral("Liberation Mono"));
    // Leads Qt to another fixed-width face where the named family is not installed.
    f.setStyleHint(QFont::Monospace);
    return f;
}

// --- one code ---

CodeCombo::CodeCombo(QWidget* parent) : QComboBox(parent) {}

void CodeCombo::setShown(const QString& text, const QFont& font, const QColor& colour)
{
    shown_ = text;
    shownFont_ = font;
    shownColour_ = colour;
    update();
}

void CodeCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).adjusted(2, 0, -2, 0);
    // A default-constructed colour is invalid, so before the first setShown the palette's text
    // colour is used.
    QColor ink = shownColour_.isValid() ? shownColour_ : palette().color(QPalette::Text);
    if (!isEnabled()) ink.setAlphaF(0.38f);
    p.setFont(shownFont_);
    p.setPen(ink);
    paintLabel(p, field, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(shownFont_).elidedText(shown_, Qt::ElideRight, field.width()));
}

