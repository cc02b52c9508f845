/*
 * Widgets and helpers for pages, independent of one another and sharing no state. The inset keeps
 * its padding as the one input: setting it rebuilds the layout through arrange(), and painting
 * fills the strips that the layout leaves free. The wordmark derives both its size hint and its
 * painting from one scaled image size. The buttons hold no action of their own; each runs the
 * callback handed to its constructor, and an empty callback makes the press do nothing.
 */
#include "ui/widgets/small_marks.h"

#include "duty/activity_category.h"
#include "model/admin_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor creatorYellow() { return ScreenColours::now().scopeEditing; }

} // namespace

QString assetPath(const QString& asset) { return QStringLiteral(":/") + asset; }

// --- system inset ---

BottomSystemInset::BottomSystemInset(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    setObjectName(QStringLiteral("system-inset"));
    // The child must not be null. It becomes a child of the inset, which from then on deletes it
    // with itself.
    child_->setParent(this);
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("system-top-bar"));
    bar_->setAutoFillBackground(true);
    bar_->hide();
    arrange();
}

void BottomSystemInset::setViewPadding(const QMargins& padding)
{
    // Negative sides count as zero, so (-5, 24, 0, 0) is kept as (0, 24, 0, 0) and isNull() means
    // that no side reserves space.
    padding_ = QMargins(std::max(0, padding.left()), std::max(0, padding.top()), std::max(0, padding.right()),
                        std::max(0, padding.bottom()));
    arrange();
}

void BottomSystemInset::arrange()
{
    // A widget holds one layout at a time, so the old one has to go before the new one can be
    // installed. Deleting a layout does not delete its widgets: child and bar stay children of the
    // inset and are added again below.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    if (padding_.isNull()) {
        column->setContentsMargins(0, 0, 0, 0);
        bar_->hide();
        column->addWidget(child_);
        update();
        return;
    }
    column->setContentsMargins(0, 0, 0, 0);
    if (padding_.top() > 0) {
        QPalette pal = bar_->palette();
        pal.setColor(QPalette::Window, displayThemeOf(this).scheme.surface);
        bar_->setPalette(pal);
        bar_->setFixedHeight(padding_.top());
        bar_->show();
        column->addWidget(bar_);
    } else {
        bar_->hide();
    }
    auto* inner = new QHBoxLayout;
    // The top is 0 here because the bar already takes that height. With 24 on top and 48 at the
    // bottom, an 800 high inset gives the child 800 - 24 - 48 = 728.
    inner->setContentsMargins(padding_.left(), 0, padding_.right(), padding_.bottom());
    inner->addWidget(child_);
    column->addLayout(inner, 1);
    update();
}

void BottomSystemInset::paintEvent(QPaintEvent*)
{
    if (padding_.isNull()) return;
    QPainter p(this);
    // The bar and the child paint over this fill, so it shows at the left, right and bottom
    // strips.
    p.fillRect(rect(), displayThemeOf(this).scheme.surfaceContainer);
}

// --- wordmark ---

BrandWordmark::BrandWordmark(double height, QWidget* parent)
    : QWidget(parent), height_(height), image_(assetPath(QStringLiteral("assets/branding/wordmark.jpg")))
{
    setObjectName(QStringLiteral("brand-wordmark"));
    setAccessibleName(QStringLiteral("Brenvalda"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSizeF BrandWordmark::imageSize() const
{
    // An image that did not load still gets a place, four times as wide as high: 256 by 64 at the
    // default height.
    if (image_.isNull() || image_.height() == 0) return {height_ * 4, height_};
    return {height_ * image_.width() / image_.height(), height_};
}

QSize BrandWordmark::sizeHint() const
{
    const QSizeF s = imageSize();
    // Adds the margins of the white box, 16 left and right and 9.6 above and below, and rounds up
    // so that nothing is cut: 256 by 64 asks for 288 by 84 (83.2 rounded up). paintEvent() uses
    // the same margins; change them together.
    return {static_cast<int>(std::ceil(s.width() + 32)), static_cast<int>(std::ceil(s.height() + 2 * 9.6))};
}

void BrandWordmark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF inner = imageSize();
    const QSizeF box(inner.width() + 32, inner.height() + 2 * 9.6);
    const QRectF frame(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenColours::now().paper);
    p.drawRoundedRect(frame, 12, 12);
    if (!image_.isNull()) p.drawImage(QRectF(frame.topLeft() + QPointF(16, 9.6), inner), image_);
}

// --- sample data ---

SampleDataButton::SampleDataButton(Repo& repo, std::function<void()> onPressed, SampleDataButtonOptions options,
                                   QWidget* parent)
    : QWidget(parent)
{
    const auto me = Lookups::person(repo, repo.userId());
    // Decided once, when the widget is built. For anybody else button_ stays null, which is what
    // isOffered() reports, so callers must check before using button().
    if (!AdminRules::canMakeSampleData(me)) {
        hide(); // no gap either
        setFixedSize(0, 0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 0);
    button_ = new QPushButton(materialIcon(QStringLiteral("auto_fix_high"), creatorYellow()), options.label, this);
    button_->setObjectName(QStringLiteral("generate-test-data"));
    button_->setIconSize(QSize(18, 18));
    button_->setToolTip(options.tooltip.value_or(
        QStringLiteral("Creator only. Fills what is empty here with [Sample] demo data, saved for everybody.")));
    // HexArgb keeps the alpha of the fill and the border; the plain name() used for the text
    // leaves alpha out.
    button_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                          " border-radius: 16px; padding: 4px 12px; }")
                               .arg(legibleText(creatorYellow()).name(), withOpacity(creatorYellow(), 0.10).name(QColor::HexArgb),
                                    withOpacity(creatorYellow(), 0.70).name(QColor::HexArgb)));
    connect(button_, &QPushButton::clicked, this, [onPressed] { if (onPressed) onPressed(); });
    row->addWidget(button_, 0, Qt::AlignLeft);
    row->addStretch(1);
}

// --- roster lock and view switch ---

QDateTime rosterBackLimit(const std::optional<QDateTime>& now)
{
    const QDate today = (now ? toLocal(*now) : localNow()).date();
    // Steps back by calendar days rather than by 168 hours, so a clock change within the week does
    // not shift the limit. Any local time on the 15th gives the start of the 8th.
    return today.addDays(-7).startOfDay(localZone());
}

RosterBackLock::RosterBackLock(std::function<void()> onPressed, bool dense, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("roster-back-lock"));
    setIcon(materialIcon(QStringLiteral("lock_outline")));
    setIconSize(QSize(24, 24));
    setToolTip(QStringLiteral("Earlier than 7 days ago is locked. Press to unlock."));
    if (dense) setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
    connect(this, &QToolButton::clicked, this, [onPressed] { if (onPressed) onPressed(); });
}

ViewSwitchButton::ViewSwitchButton(const QString& label, std::function<void()> onPressed, const QColor& colour,
                                   QWidget* parent)
    : QPushButton(parent), label_(label)
{
    setObjectName(QStringLiteral("view-switch"));
    setIcon(materialIcon(QStringLiteral("swap_horiz"), colour));
    setIconSize(QSize(20, 20));
    setText(label);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colour.name(QColor::HexArgb)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [onPressed] { if (onPressed) onPressed(); });
}

void ViewSwitchButton::resizeEvent(QResizeEvent* e)
{
    // One line: cut with an ellipsis when the button is narrower than its label.
    const int room = width() - iconSize().width() - 40;
    // Cuts from label_, not from the text shown, so the whole label returns when the button widens
    // again. The 40 is kept free beside the icon: at a width of 140 with an icon of 20 the label
    // has 80.
    setText(fontMetrics().elidedText(label_, Qt::ElideRight, std::max(0, room)));
    QPushButton::resizeEvent(e);
}

QString activityIcon(const Activity& activity)
{
    // An activity without a category is treated as line and gets the flight icon.
    switch (activity.category().value_or(ActivityCategory::line)) {
    case ActivityCategory::hems: return QStringLiteral("medical_services");
    case ActivityCategory::offshore: return QStringLiteral("sailing");
    case ActivityCategory::line: break;
    }
    return QStringLiteral("flight");
}
