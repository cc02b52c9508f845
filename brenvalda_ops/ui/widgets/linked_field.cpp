#include "ui/widgets/linked_field.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rich_tooltip.h"

#include <QPainter>
#include <QVBoxLayout>

LinkedField::LinkedField(const Linked<QString>& linked, const QString& label,
                         std::function<void(const QString&)> onChanged, std::function<void()> onRelink, QWidget* parent)
    : QWidget(parent), linked_(linked), onChanged_(std::move(onChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString shown = shownText();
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
    if (!linked_.override || !linked_.linked) return {};
    const QString from = linked_.source.isEmpty() ? QStringLiteral("linked value") : linked_.source + QStringLiteral(" says");
    return from + QLatin1Char(' ') + *linked_.linked;
}

bool LinkedField::isAutomatic() const { return !linked_.override && linked_.linked; }

bool LinkedField::offersRelink() const { return linked_.canRelink(); }

QString linkedSpan(const QString& text) { return text.toHtmlEscaped(); }

AutoMark::AutoMark(const QString& label, bool compact, const QString& source, QWidget* parent)
    : QWidget(parent), label_(label), compact_(compact)
{
    setObjectName(QStringLiteral("auto-mark"));
    RichTooltip::attach(this, LinkedLook::sourceText(source));
}

QFont AutoMark::textFont() const
{
    QFont f = sizedFont(font(), compact_ ? 7 : 9, 800);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QSize AutoMark::sizeHint() const
{
    const QFontMetrics fm(textFont());
    const int icon = compact_ ? 8 : 11;
    const int padH = compact_ ? 3 : 5, padV = compact_ ? 0 : 1;
    return {padH + icon + 1 + fm.horizontalAdvance(label_) + padH, std::max(icon, fm.height()) + 2 * padV + 2};
}

void AutoMark::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(ScreenColours::now().ink, 0.26), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
    const int icon = compact_ ? 8 : 11;
    const int padH = compact_ ? 3 : 5;
    paintMaterialIcon(p, QRectF(padH, (height() - icon) / 2.0, icon, icon), QStringLiteral("bolt"), theme.look.warn);
    p.setFont(textFont());
    p.setPen(theme.scheme.onSurface);
    paintLabel(p, QRectF(padH + icon + 1, 0, width() - padH - icon - 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
}
