/*
 * Keeps the choice of hidden items on the signed-in person's own record and offers the widgets
 * that change it. Hiding and unhiding write one member per item, named by a prefix and a key made
 * from tab and title, and the set of hidden keys is read back from those members. A wrapper widget
 * opens the Hide menu on mouse events of its child, and a folded card lists the hidden items with
 * a button each.
 */
#include "ui/for_you/hidden_items.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/widgets/row_parts.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString hiddenItemsPrefix = QStringLiteral("foryouHide.");

void hiddenItemsWrite(Repo& repo, const ForYouItem& item, Json value)
{
    // Without a signed-in user there is no record to write to, so the request is dropped without a
    // message.
    const std::optional<QString>& me = repo.userId();
    if (!me || me->isEmpty()) return;
    repo.patch(Person::recordType, *me, FieldChanges{{hiddenItemsPrefix + HiddenItems::keyOf(item), std::move(value)}});
}

} // namespace

// Tab and title are the item's whole identity: tab "gear" with title "Boots" gives "gear|Boots".
// Items that share both are hidden together, and an item whose title changes gets a new key and
// shows again.
QString HiddenItems::keyOf(const ForYouItem& item) { return item.tab + u'|' + item.title; }

QSet<QString> HiddenItems::of(const std::optional<Person>& person)
{
    QSet<QString> keys;
    if (!person) return keys;
    // A null member counts as not hidden. Other values are not looked into, so the stored time
    // sets no end to the hiding.
    for (const auto& member : person->record().withPrefix(hiddenItemsPrefix))
        if (!member.value().is_null()) keys.insert(toQString(std::string_view(member.key())));
    return keys;
}

bool HiddenItems::isHidden(const QSet<QString>& keys, const ForYouItem& item) { return keys.contains(keyOf(item)); }

void HiddenItems::hide(Repo& repo, const ForYouItem& item)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
    hiddenItemsWrite(repo, item, toJson(now.toString(Qt::ISODateWithMs)));
}

void HiddenItems::unhide(Repo& repo, const ForYouItem& item) { hiddenItemsWrite(repo, item, Json()); }

void showHideMenu(QWidget* context, const QPoint& globalPosition, std::function<void()> onHide)
{
    auto* menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("hide-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* hide = menu->addAction(materialIcon(QStringLiteral("visibility_off")), QStringLiteral("Hide"));
    hide->setObjectName(QStringLiteral("hide-menu-hide"));
    // The item is gone from the page once hidden: run after the menu has closed.
    QObject::connect(hide, &QAction::triggered, menu, [onHide = std::move(onHide)] {
        // The timer has no context object, so the call still comes after the menu has deleted
        // itself.
        if (onHide) QTimer::singleShot(0, onHide);
    });
    menu->popup(globalPosition);
}

HideOnSecondaryTap::HideOnSecondaryTap(std::function<void()> onHide, QWidget* child, bool longPress, QWidget* parent)
    : QWidget(parent), onHide_(std::move(onHide)), child_(child), longPress_(longPress)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child_);
    child_->installEventFilter(this);
    // Mouse events go first to the innermost widget, so each one needs the filter. Widgets added
    // to the child later are not watched.
    for (QWidget* inner : child_->findChildren<QWidget*>()) inner->installEventFilter(this);
    if (longPress_) {
        // The timer exists only with longPress; eventFilter() tests for null before using it.
        press_ = new QTimer(this);
        press_->setSingleShot(true);
        press_->setInterval(500);
        connect(press_, &QTimer::timeout, this, [this] { showHideMenu(this, pressAt_, onHide_); });
    }
}

bool HideOnSecondaryTap::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        showHideMenu(this, static_cast<QContextMenuEvent*>(event)->globalPos(), onHide_);
        return true;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            showHideMenu(this, e->globalPosition().toPoint(), onHide_);
            return true;
        }
        // The left press still goes on to the child, so taps keep working. A release after 200 ms
        // stops the 500 ms timer and no menu opens. The position is kept because the timeout
        // carries none.
        if (press_ && e->button() == Qt::LeftButton) {
            pressAt_ = e->globalPosition().toPoint();
            press_->start();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        if (press_) press_->stop();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* hiddenItemsCard(const QList<ForYouItem>& items, std::function<void(const ForYouItem&)> onUnhide)
{
    auto* card = new SectionCard(QStringLiteral("Hidden items (%1)").arg(items.size()),
                                 {.icon = QStringLiteral("visibility_off"), .collapsible = true});
    card->setObjectName(QStringLiteral("foryou-hidden"));
    // Each newly built card starts folded.
    card->setOpen(false);
    for (const ForYouItem& item : items) {
        auto* unhide = new QPushButton(QStringLiteral("Unhide"));
        unhide->setFlat(true);
        unhide->setObjectName("unhide-" + HiddenItems::keyOf(item));
        QObject::connect(unhide, &QPushButton::clicked, unhide, [onUnhide, item] {
            if (onUnhide) onUnhide(item);
        });
        card->addWidget(TodayParts::listRow("hidden-" + HiddenItems::keyOf(item), item.icon, item.title,
                                            item.subtitle.value_or(QString()), {unhide}));
    }
    return card;
}
