/*
 * Wraps a single AutoField and configures it once, in the constructor, from a copy of the linked
 * value. The text, helper note and automatic flag are all derived from that copy, which no method
 * here changes, so a later change to the caller's value does not reach the widget.
 */
#include "ui/widgets/linked_field.h"

#include "ui/widgets/auto_field.h"

#include <QVBoxLayout>

LinkedField::LinkedField(const Linked<QString>& linked, const QString& label,
                         std::function<void(const QString&)> onChanged, std::function<void()> onRelink, QWidget* parent)
    : QWidget(parent), linked_(linked), onChanged_(std::move(onChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString shown = shownText();
    // Captures copies of the text and the callback instead of this, so the closure does not rely
    // on the widget's members.
    auto report = [shown, onChanged = onChanged_](const QString& text) {
        if (text != shown && onChanged) onChanged(text);
    };
    field_ = new AutoField(shown, report,
                           {.label = label,
                            .helperText = extraHelper(),
                            .lines = 1,
                            .automatic = isAutomatic(),
                            .automaticSource = linked_.source,
                            .relink = linked_.canRelink() ? onRelink : std::function<void()>(),
                            .enabled = true},
                           this);
    layout->addWidget(field_);
}

QString LinkedField::shownText() const { return linked_.value().value_or(QString()); }

QString LinkedField::extraHelper() const
{
    // Override "5", linked "7" and source "Survey" give "Survey says 7"; an empty source gives
    // "linked value 7".
    if (!linked_.override || !linked_.linked) return {};
    const QString from = linked_.source.isEmpty() ? QStringLiteral("linked value") : linked_.source + QStringLiteral(" says");
    return from + QLatin1Char(' ') + *linked_.linked;
}

bool LinkedField::isAutomatic() const { return !linked_.override && linked_.linked; }

bool LinkedField::offersRelink() const { return linked_.canRelink(); }

QString linkedSpan(const QString& text) { return text.toHtmlEscaped(); }
