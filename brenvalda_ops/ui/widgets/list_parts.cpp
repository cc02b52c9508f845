/*
 * Builds a list's headings, tags, rows and small labels, and the page frame around a body that is
 * rebuilt from the store. Colours pass through the display theme: headings and tags fix them in a
 * style sheet when built, while a row reads its scheme at each paint. In the page, the builder
 * runs the given build function, which gets the page itself and can call back to set the floating
 * button and the title bar actions. Each such call first retires the widgets of the call before.
 */
#include "ui/widgets/list_parts.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QColor GearColours::alert() { return displayThemeOf(nullptr).look.bad; }
QColor GearColours::caution() { return displayThemeOf(nullptr).look.warn; }
QColor GearColours::ok() { return displayThemeOf(nullptr).look.ok; }
QColor GearColours::neutral() { return displayThemeOf(nullptr).scheme.onSurfaceVariant; }

GearHeading::GearHeading(const QString& title, int count, const QColor& colour, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 2);
    row->setSpacing(8);
    title_ = new QLabel(title.toUpper());
    title_->setObjectName(QStringLiteral("gear-heading-title"));
    title_->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:700;letter-spacing:1px;").arg(legibleText(colour).name()));
    count_ = new QLabel(QString::number(count));
    count_->setObjectName(QStringLiteral("gear-heading-count"));
    count_->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(GearColours::neutral().name()));
    row->addWidget(title_);
    row->addWidget(count_);
    row->addStretch();
}

// Gives the title as shown, in capitals: "Pumps" with a count of 3 reads "PUMPS 3".
QString GearHeading::text() const { return title_->text() + u' ' + count_->text(); }

// The label shows capitals, while tagText() and colour() return the text and colour exactly as
// passed in, before the legibility adjustment.
GearTag::GearTag(const QString& text, const QColor& colour, QWidget* parent)
    : QLabel(text.toUpper(), parent), text_(text), colour_(colour)
{
    setObjectName(QStringLiteral("gear-tag"));
    // The border in the text's colour, so that both follow the look.
    QColor border = legibleText(colour);
    border.setAlphaF(0.6);
    // HexArgb keeps the alpha, which a plain name() would drop: 0.6 becomes the leading 99 in
    // #99rrggbb. The selector matches the object name set above, so the two must change together.
    setStyleSheet(QStringLiteral("QLabel#gear-tag{color:%1;font-size:10px;font-weight:700;border:1px solid %2;"
                                 "border-radius:4px;padding:1px 5px;}")
                      .arg(legibleText(colour).name(), border.name(QColor::HexArgb)));
}

namespace {

class GearWidgetsDot : public QWidget {
public:
    explicit GearWidgetsDot(const QColor& c) : colour_(c) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor colour_;
};

} // namespace

// The row's layout makes the leading and trailing widgets children of the row, so they are deleted
// with it.
GearRow::GearRow(const QString& title, GearRowOptions options, QWidget* parent) : TapArea(parent), dot_(options.dot)
{
    setObjectName(QStringLiteral("gear-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    if (options.leading) row->addWidget(options.leading);
    if (options.dot) row->addWidget(new GearWidgetsDot(*options.dot));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("gear-row-title"));
    title_->setText(title);
    title_->setToolTip(title);
    title_->setMinimumWidth(40);
    // With its width hint ignored, a long title cannot widen the row; it is cut instead, and the
    // tooltip holds the whole text.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);
    if (!options.subtitle.isEmpty()) {
        subtitle_ = new QLabel(options.subtitle);
        subtitle_->setObjectName(QStringLiteral("gear-row-subtitle"));
        subtitle_->setWordWrap(true);
        // Room for two lines: a line spacing of 15 gives 32 pixels, and further wrapped lines are
        // cut off.
        subtitle_->setMaximumHeight(subtitle_->fontMetrics().lineSpacing() * 2 + 2);
        subtitle_->setProperty("muted", true);
        subtitle_->setStyleSheet(QStringLiteral("font-size:12px;"));
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);
    if (options.trailing) row->addWidget(options.trailing);
    if (options.onTap) {
        chevron_ = new IconLabel(QStringLiteral("chevron_right"), 20);
        row->addWidget(chevron_);
        connect(this, &TapArea::tapped, this, options.onTap);
    } else {
        setTappable(false);
        setHighlight(false);
    }
}

void GearRow::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = displayThemeOf(this).scheme;
    p.setPen(QPen(s.outlineVariant, 1));
    p.setBrush(s.surfaceContainerLow);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Only one painter may be active on a widget, so this one ends before the base class paints
    // over the card.
    p.end();
    TapArea::paintEvent(event);
}

BuiltPage::BuiltPage(Repo& repo, const QString& title, Build build, QWidget* parent) : QWidget(parent), repo_(repo)
{
    // The builder builds at once and may set the title and the actions: the scaffold comes first.
    auto* holder = new QWidget;
    auto* inner = new QVBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new PageScaffold(title, holder);
    // The first build runs inside this constructor, before builder_ is assigned, so a build
    // function must not call builder() then.
    builder_ = new RepoBuilder(repo, [this, build] { return build(this); });
    inner->addWidget(builder_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

void BuiltPage::setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed)
{
    if (fab_) {
        fab_->hide();
        // Deletion waits for the event loop, since a click on this very button may have led here;
        // without its name, a search for the key finds only the new button.
        fab_->setObjectName(QString());
        fab_->deleteLater();
    }
    fab_ = nullptr;
    if (label.isEmpty()) return;
    fab_ = new QPushButton(icon.isEmpty() ? QIcon() : materialIcon(icon), label, this);
    fab_->setObjectName(key);
    fab_->setProperty("filled", true);
    connect(fab_, &QPushButton::clicked, this, std::move(onPressed));
    fab_->show();
    placeFab();
}

void BuiltPage::setFab(const QWidget* icon, const QString& label, const QString& key, std::function<void()> onPressed)
{
    setFab(QString(), label, key, std::move(onPressed));
    if (fab_ && icon) {
        // At a pixel ratio of 2, a 24 by 24 icon is drawn into 48 by 48 pixels and still shows at
        // 24. The icon widget is only drawn, not taken over.
        QPixmap pm(icon->size() * devicePixelRatioF());
        pm.setDevicePixelRatio(devicePixelRatioF());
        pm.fill(Qt::transparent);
        const_cast<QWidget*>(icon)->render(&pm, {}, {}, QWidget::DrawChildren);
        fab_->setIcon(QIcon(pm));
        fab_->setIconSize(icon->size());
        placeFab();
    }
}

// The previous widgets are deleted even if they appear in the new list, so each call needs freshly
// made ones.
void BuiltPage::setActions(const QList<QWidget*>& actions)
{
    for (QWidget* old : actions_) {
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    actions_ = actions;
    for (QWidget* a : actions) scaffold_->addAction(a);
}

void BuiltPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

// The button lies outside the layout, so it is placed again after every resize or change of
// content. In a page 400 wide, a button 120 wide starts at x = 264. Raising it matters after the
// first build, when the scaffold joins the page later than the button and would cover it.
void BuiltPage::placeFab()
{
    if (!fab_) return;
    fab_->adjustSize();
    fab_->move(width() - fab_->width() - 16, height() - fab_->height() - 16);
    fab_->raise();
}

QLabel* gearLabel(const QString& text, bool muted, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (muted) {
        l->setProperty("muted", true);
        l->setStyleSheet(QStringLiteral("font-size:12px;"));
    } else {
        l->setStyleSheet(QStringLiteral("font-weight:700;"));
    }
    return l;
}
