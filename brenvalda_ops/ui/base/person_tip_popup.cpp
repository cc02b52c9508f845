/*
 * Puts a person's card into a frameless, see-through tooltip window with a rounded box and a soft
 * shadow. The constructor builds the contents, and showAt() then sizes, places and shows them. The
 * window deletes itself on closing, so holders need a guarded pointer and a new popup for the next
 * showing.
 */
#include "ui/base/person_tip_popup.h"

#include "ui/base/person_card.h"
#include "ui/base/person_tip_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"
#include "ui/theme/screen_colours.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PersonTipPopup::PersonTipPopup(Repo& repo, const Person& person, const QStringList& lines, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("person-tip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme& s = displayThemeOf(parent ? parent : this).scheme;
    // Room around the box for its shadow.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("person-tip-box"));
    const QColor fill = s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface;
    // The rule names the box by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would draw the border round the card's labels as well.
    box->setStyleSheet(QStringLiteral("QFrame#person-tip-box { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(cssColour(fill), cssColour(s.outlineVariant)));
    auto* shadow = new QGraphicsDropShadowEffect(box);
    shadow->setColor(withOpacity(s.shadow, 0.2));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 0);
    box->setGraphicsEffect(shadow);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    card_ = new PersonCard(repo, person, lines, box);
    inner->addWidget(card_);
    outer->addWidget(box);
    // The card's maximum plus the two 8 px margins: 280 + 16 = 296.
    setMaximumWidth(PersonCard::kMaxWidth + 16);
}

void PersonTipPopup::showAt(QPoint global)
{
    // The size must be settled first, since the placing below uses width() and height().
    adjustSize();
    QPoint at = global + QPoint(4, 12);
    if (const QScreen* screen = QApplication::screenAt(global)) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen, which std::clamp does not allow. With an area from 0 to 1919 and
        // a width of 296, x 1804 becomes 1623.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        if (at.y() + height() > area.bottom()) at.setY(global.y() - height() - 4);
    }
    move(at);
    show();
}
