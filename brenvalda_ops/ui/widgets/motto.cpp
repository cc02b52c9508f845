/*
 * Builds a page with fixed Italian texts inside a PageScaffold: a painted trophy, a quote, two
 * lines under it and a button, stacked in one column. Motto::open hands a new page to pushPage,
 * and the button leaves it through popPage, as the scaffold's own back arrow does. The colours are
 * read from the display theme once, while the page is built.
 */
#include "ui/widgets/motto.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"

#include <QLabel>
#include <QtMath>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The trophy, turned a little.
class Trophy : public QWidget {
public:
    explicit Trophy(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("motto-trophy"));
        setFixedSize(110, 110);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the centre makes the rotation turn the trophy about its middle; the
        // rectangle then runs from -55 to 55 both ways.
        p.translate(width() / 2.0, height() / 2.0);
        // rotate takes degrees: -0.05 radians is about -2.9, a slight turn anticlockwise.
        p.rotate(qRadiansToDegrees(-0.05));
        p.setFont(sizedFont(font(), 72));
        paintLabel(p, QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter, QStringLiteral("🏆"));
    }
};

QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

Motto::Motto(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("motto"));
    const ColorScheme& s = displayThemeOf(this).scheme;
    // Built without a parent; the PageScaffold at the end takes it over.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // group in the middle.
    column->addStretch(1);
    column->addWidget(new Trophy(body), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* quote = centred(QStringLiteral("\"Abbiamo sempre fatto così\""), body);
    quote->setObjectName(QStringLiteral("motto-quote"));
    QFont qf = sizedFont(font(), 36, 700);
    qf.setItalic(true);
    quote->setFont(qf);
    quote->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
    column->addWidget(quote);
    column->addSpacing(14);
    auto* who = centred(QStringLiteral("- Chiunque, ogni volta che si propone qualcosa di nuovo"), body);
    who->setProperty("textStyle", QStringLiteral("titleMedium"));
    who->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    column->addWidget(who);
    column->addSpacing(8);
    auto* since = centred(QStringLiteral("Dal 1900 e qualcosa · Mai cambiato · Mai si cambierà"), body);
    since->setProperty("textStyle", QStringLiteral("bodySmall"));
    column->addWidget(since);
    column->addSpacing(28);
    auto* back = new QPushButton(materialIcon(QStringLiteral("arrow_back"), s.onPrimary), QStringLiteral("Torna al 2026"), body);
    back->setObjectName(QStringLiteral("motto-back"));
    back->setProperty("filled", true);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(back, &QPushButton::clicked, this, [this] { popPage(this); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Il nostro motto"), body, this));
}

// The result is the one pushPage gives.
bool Motto::open(const QWidget* from) { return pushPage(from, new Motto); }
