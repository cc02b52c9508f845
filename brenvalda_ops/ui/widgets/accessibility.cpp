#include "ui/widgets/accessibility.h"

#include "services/store_state.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QScrollArea>
#include <QEvent>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

constexpr const char* kRoleProperty = "accessibleRole";
constexpr const char* kSelectedProperty = "selected";

class TapAreaAccessible : public QAccessibleWidget {
public:
    explicit TapAreaAccessible(TapArea* area) : QAccessibleWidget(area, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kRoleProperty);
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = widget()->focusPolicy() != Qt::NoFocus;
        const QVariant selected = widget()->property(kSelectedProperty);
        if (selected.isValid()) {
            s.selectable = true;
            s.selected = selected.toBool();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
            // What the area shows, in reading order.
            QStringList shown;
            for (const QLabel* label : widget()->findChildren<QLabel*>())
                if (label->isVisibleTo(widget()) && !label->inherits("IconLabel") && !label->text().trimmed().isEmpty())
                    shown << label->text().simplified();
            return shown.join(QStringLiteral(", "));
        }
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled() && widget()->focusPolicy() != Qt::NoFocus) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled()) static_cast<TapArea*>(widget())->tap();
        else QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* programWidgetAccessible(const QString&, QObject* object)
{
    if (auto* area = qobject_cast<TapArea*>(object)) return new TapAreaAccessible(area);
    return nullptr;
}

constexpr const char* kNameFromTip = "accessibleNameFromToolTip";

// A button that shows only an icon is named by its tooltip, what a pointer user reads of it,
// unless it was given a name of its own; the name follows the tooltip when that changes.
class ToolTipNames : public QObject {
public:
    ToolTipNames() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::ToolTipChange) && watched->isWidgetType())
            if (auto* button = qobject_cast<QAbstractButton*>(watched)) name(button);
        return false;
    }

private:
    static void name(QAbstractButton* button)
    {
        if (!button->text().isEmpty()) return;
        const bool derived = button->property(kNameFromTip).toBool();
        if (!button->accessibleName().isEmpty() && !derived) return;
        QString tip = button->toolTip();
        if (Qt::mightBeRichText(tip)) tip = QTextDocumentFragment::fromHtml(tip).toPlainText();
        tip = tip.simplified();
        if (tip.isEmpty()) tip = fieldIconName(button);
        if (tip.isEmpty() && !derived) return;
        button->setAccessibleName(tip);
        button->setProperty(kNameFromTip, !tip.isEmpty());
    }

    // The icon of a field's action (a search field's magnifier, its clear button) is a button of
    // its own to a screen reader: named by its action, else by the field it belongs to.
    static QString fieldIconName(QAbstractButton* button)
    {
        auto* field = qobject_cast<QLineEdit*>(button->parentWidget());
        if (!field) return {};
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()) {
            const QAction* action = tool->defaultAction();
            if (!action->text().isEmpty()) return action->text().simplified();
            if (action->objectName() == QLatin1String("_q_qlineeditclearaction")) return QStringLiteral("Clear");
        }
        return !field->accessibleName().isEmpty() ? field->accessibleName() : field->placeholderText().simplified();
    }
};

// A plain scroll area is a part of the page, not a control: Tab goes past it from control to
// control (a screen reader would stop at an unnamed pane); a click still lets the keys scroll
// it. One that chose its own focus keeps it.
class ScrollAreaStops : public QObject {
public:
    ScrollAreaStops() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            if (auto* area = qobject_cast<QScrollArea*>(watched); area && area->focusPolicy() == Qt::StrongFocus)
                area->setFocusPolicy(Qt::ClickFocus);
        return false;
    }
};

} // namespace

void installAccessibility()
{
    if (!QCoreApplication::instance()) return;
    // The factory list is the process's and keeps one of each; the filter is the application's.
    QAccessible::installFactory(programWidgetAccessible);
    AppState::of<ToolTipNames>();
    AppState::of<ScrollAreaStops>();
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) { widget->setProperty(kRoleProperty, static_cast<int>(role)); }

void setAccessibleSelected(QWidget* widget, bool selected)
{
    if (widget->property(kSelectedProperty) == QVariant(selected)) return;
    widget->setProperty(kSelectedProperty, selected);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void nameIconButton(QAbstractButton* button, const QString& objectName, const QString& label)
{
    if (!objectName.isEmpty()) button->setObjectName(objectName);
    // Named first: a name given later (which row it acts on) is the button's own, not one the
    // tooltip gave, and stays.
    button->setAccessibleName(label);
    button->setToolTip(label);
}

QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& label, QWidget* parent,
                        IconButtonOptions options)
{
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, options.colour));
    if (options.iconSize > 0) button->setIconSize(QSize(options.iconSize, options.iconSize));
    button->setCheckable(options.checkable);
    button->setAutoRaise(options.autoRaise);
    nameIconButton(button, objectName, label);
    return button;
}
