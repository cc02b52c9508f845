/*
 * Builds the marks and texts that tell an automatic value from a typed one. trailing picks at most
 * one mark, from bolt or relink, and sets it in a row before the caller's own widget; helper words
 * the matching note.
 */
#include "ui/widgets/linked_look.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/rich_tooltip.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace LinkedLook {

QString sourceText(const QString& source)
{
    const QString s = source.trimmed();
    if (s.isEmpty()) return QStringLiteral("Filled in automatically");
    // The source keeps its own case: " Nearest gauge " becomes "Nearest gauge", while "survey"
    // becomes "From survey".
    for (const QString& prefix : {QStringLiteral("from "), QStringLiteral("nearest "), QStringLiteral("linked")})
        if (s.startsWith(prefix, Qt::CaseInsensitive)) return s;
    return QStringLiteral("From ") + s;
}

QWidget* bolt(const QString& source, QWidget* parent)
{
    auto* mark = new IconLabel(QStringLiteral("bolt"), 18, displayThemeOf(parent).look.warn, parent);
    mark->setObjectName(QStringLiteral("linked-bolt"));
    mark->setCursor(Qt::WhatsThisCursor);
    RichTooltip::attach(mark, sourceText(source));
    return mark;
}

QToolButton* relink(std::function<void()> action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("linked-relink"));
    button->setIcon(materialIcon(QStringLiteral("link")));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(QStringLiteral("Back to automatic value"));
    // With the button as context, the connection and the action it holds end when the button is
    // destroyed.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QString helper(bool linked, bool canRelink, const QString& extra)
{
    if (linked || !canRelink) return extra;
    return extra.isEmpty() ? QStringLiteral("Typed in") : QStringLiteral("Typed in · ") + extra;
}

QWidget* trailing(bool linked, QWidget* following, std::function<void()> relinkAction, const QString& source,
                  QWidget* parent)
{
    QWidget* mark = nullptr;
    // The bolt wins when the value is linked, even if an action is given. Either mark starts
    // without a parent, since the box is created only once there is something to put in it.
    if (linked) mark = bolt(source);
    else if (relinkAction) mark = relink(std::move(relinkAction));
    if (!mark && !following) return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("linked-trailing"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (mark) {
        mark->setParent(box);
        row->addWidget(mark);
    }
    if (following) {
        // From here the box owns the following widget and deletes it along with itself.
        following->setParent(box);
        row->addWidget(following);
    }
    return box;
}

} // namespace LinkedLook
