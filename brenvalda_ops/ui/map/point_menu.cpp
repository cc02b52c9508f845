/*
 * Shows a context menu as a child widget that covers the whole window, with the panel of entries
 * placed inside it. PointMenu::show closes an open menu, builds the overlay and then waits for its
 * closed signal. A press that reaches the overlay, the Escape key and PointMenu::close all end in
 * finish(), which hides the overlay, emits closed and schedules its deletion. No pointer to the
 * open menu is stored: openMenu() searches the top-level windows for an overlay that is not
 * dismissed.
 */
#include "ui/map/point_menu.h"
#include "ui/theme/map_look.h"

#include "ui/widgets/map_view.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>

PointMenuOverlay::PointMenuOverlay(QWidget* window, QPoint anchor, const QString& title, QList<PointAction> actions)
    : QWidget(window), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("point-menu-barrier"));
    // Must come before placement() below, which reads the overlay's size().
    setGeometry(window->rect());
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("point-menu"));
    panel_->setStyleSheet(mapSheet(QStringLiteral(
        "#point-menu { background: @glass/ee; border: 1px solid @quiet/33; border-radius: 10px; }"
        "#point-menu QLabel { color: @muted; font-weight: bold; letter-spacing: 1px; }"
        "#point-menu QToolButton { color: @text; border: none; text-align: left; padding: 6px 8px; }"
        "#point-menu QToolButton:hover { background: @accent/22; border-radius: 6px; }")));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    auto* heading = new QLabel(panel_);
    // The 20 is the column's left and right margins of 10 each, so the title gets 210 pixels.
    heading->setText(heading->fontMetrics().elidedText(title, Qt::ElideRight, PointMenu::width - 20));
    column->addWidget(heading);
    for (qsizetype i = 0; i < actions_.size(); ++i) {
        const PointAction& a = actions_[i];
        auto* entry = new QToolButton(panel_);
        entry->setObjectName(a.name.isEmpty() ? QStringLiteral("point-action-") + a.key : a.name);
        entry->setText(a.label);
        entry->setIcon(materialIcon(a.icon, MapLook::current().accent));
        entry->setIconSize(QSize(18, 18));
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setMinimumHeight(40);
        connect(entry, &QToolButton::clicked, this, [this, i] { pick(i); });
        column->addWidget(entry);
    }
    panel_->setFixedWidth(PointMenu::width);
    panel_->adjustSize();
    const QPointF at = PointMenu::placement(anchor, size(), int(actions_.size()));
    panel_->move(at.toPoint());
    // The overlay needs keyboard focus for Escape to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // No layout ties the overlay to the window, so eventFilter follows the window's resizes to
    // keep it covered.
    window->installEventFilter(this);
}

void PointMenuOverlay::finish()
{
    // Several ways of closing can meet here, such as a dismiss() after a press; the flag keeps
    // closed to one emission.
    if (done_) return;
    done_ = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void PointMenuOverlay::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    const bool secondary = event->button() == Qt::RightButton;
    // Guarded, because code run by the closed signal may delete the window.
    QPointer<QWidget> window = parentWidget();
    finish();
    event->accept();
    if (!secondary || !window) return;
    // A right click on another marker opens that marker's menu at once.
    QTimer::singleShot(0, window, [window, global] {
        QWidget* under = window->childAt(window->mapFromGlobal(global));
        for (QWidget* w = under; w; w = w->parentWidget()) {
            if (auto* map = qobject_cast<MapView*>(w)) {
                if (const MapMarker* m = map->markerAt(map->mapFromGlobal(global)); m && m->onOptions) m->onOptions(global);
                return;
            }
        }
    });
}

void PointMenuOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        finish();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PointMenuOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PointMenuOverlay::pick(qsizetype index)
{
    // Copied out first, since closing schedules the deletion of the overlay that owns the list.
    const std::function<void()> action = actions_[index].action;
    // Goes through close() rather than finish() so that the menu is marked dismissed, and
    // openMenu() no longer finds it if the action opens another.
    PointMenu::close();
    if (action) action();
}


namespace {

// The menu shown last over any window, until PointMenu::close dismisses it or it is deleted.
PointMenuOverlay* openMenu()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (PointMenuOverlay* menu : top->findChildren<PointMenuOverlay*>(QString(), Qt::FindDirectChildrenOnly))
            if (!menu->dismissed()) return menu;
    return nullptr;
}

} // namespace

namespace PointMenu {

QPointF placement(const QPointF& anchor, const QSizeF& overlay, int actions)
{
    const double W = overlay.width(), H = overlay.height();
    // An estimate from the number of entries, not the panel's real height: 3 actions count as 178.
    const double h = 46.0 * actions + 40;
    double x = anchor.x();
    // With 3 actions, an anchor at (900, 700) in a 1000 by 800 overlay passes both limits, 992 and
    // 792, so the panel goes to (670, 522).
    if (x + width > W - 8) x -= width;
    // The inner max keeps the upper bound from falling below 8 in a narrow overlay, which
    // std::clamp does not allow.
    x = std::clamp(x, 8.0, std::max(8.0, W - width - 8));
    double y = anchor.y();
    if (y + h > H - 8) y -= h;
    y = std::clamp(y, 8.0, std::max(8.0, H - h - 8));
    return {x, y};
}

QCoro::Task<> show(QWidget* context, QPoint globalPosition, QString title, QList<PointAction> actions)
{
    close();
    QWidget* window = context->window();
    auto* menu = new PointMenuOverlay(window, window->mapFromGlobal(globalPosition), title, std::move(actions));
    menu->show();
    menu->raise();
    menu->setFocus();
    co_await qCoro(menu, &PointMenuOverlay::closed);
}

void close()
{
    if (PointMenuOverlay* menu = openMenu()) menu->dismiss();
}

QWidget* openPanel()
{
    PointMenuOverlay* menu = openMenu();
    return menu ? menu->panel() : nullptr;
}

} // namespace PointMenu

