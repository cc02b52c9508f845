/*
 * Builds a card with a header, an optional subtitle and a body that can fold away. Whether it
 * folds is settled at the first show, from the card's own option or from a property that
 * markCollapsedSections put on a widget above it. After that, a click on the header goes through
 * eventFilter to setOpen, which updates the body and emits toggled. Cards that fold only because
 * of a keyed marker also record their state in SectionMemory, so a rebuilt card can open again.
 */
#include "ui/widgets/section_card.h"

#include "services/section_memory.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr const char* kCollapsedMark = "collapsedSections";
constexpr const char* kCollapsedKey = "collapsedSectionsKey";
} // namespace

void markCollapsedSections(QWidget* page) { page->setProperty(kCollapsedMark, true); }

void markCollapsedSections(QWidget* page, const QString& screenKey)
{
    page->setProperty(kCollapsedMark, true);
    page->setProperty(kCollapsedKey, screenKey);
}

QString collapsedSectionsKeyAt(const QWidget* widget)
{
    // The search starts at the widget itself and passes over markers without a key, so a keyed
    // page further up still counts.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const QString key = w->property(kCollapsedKey).toString(); !key.isEmpty()) return key;
    return {};
}

bool collapsedSectionsAt(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kCollapsedMark).toBool()) return true;
    return false;
}

SectionCard::SectionCard(const QString& title, SectionCardOptions options, QWidget* parent)
    : CardFrame(parent), header_(new QWidget(this)), headerLayout_(new QHBoxLayout(header_)),
      title_(new QLabel(title, header_)), arrow_(new IconLabel(QStringLiteral("expand_more"), 24, {}, header_)),
      gap_(new QWidget(this)), body_(new QWidget(this)), bodyLayout_(new QVBoxLayout(body_)),
      askedCollapsible_(options.collapsible)
{
    setObjectName(QStringLiteral("section-card"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(0);

    header_->setObjectName(QStringLiteral("section-header"));
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout_->setSpacing(0);
    if (!options.icon.isEmpty()) {
        icon_ = new IconLabel(options.icon, 20, {}, header_);
        headerLayout_->addWidget(icon_);
        headerLayout_->addSpacing(8);
    }
    title_->setObjectName(QStringLiteral("section-title"));
    title_->setProperty("textStyle", QStringLiteral("titleMedium"));
    title_->setWordWrap(true);
    headerLayout_->addWidget(title_, 1);
    // The header becomes the parent of the trailing widget and so deletes it.
    if (options.trailing) {
        options.trailing->setParent(header_);
        headerLayout_->addWidget(options.trailing);
    }
    arrow_->setObjectName(QStringLiteral("section-arrow"));
    arrow_->hide();
    headerLayout_->addWidget(arrow_);
    header_->installEventFilter(this);
    layout->addWidget(header_);

    if (!options.subtitle.isEmpty()) {
        subtitle_ = new QLabel(options.subtitle, this);
        subtitle_->setObjectName(QStringLiteral("section-subtitle"));
        subtitle_->setProperty("textStyle", QStringLiteral("bodySmall"));
        subtitle_->setProperty("muted", true);
        subtitle_->setWordWrap(true);
        layout->addSpacing(2);
        layout->addWidget(subtitle_);
    }
    // The space above the body is a widget of its own so that refreshBody can hide it together
    // with the body.
    gap_->setObjectName(QStringLiteral("section-gap"));
    gap_->setFixedHeight(10);
    layout->addWidget(gap_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(8);
    layout->addWidget(body_);
    applyColours();
}

QString SectionCard::title() const { return title_->text(); }

void SectionCard::addWidget(QWidget* child) { bodyLayout_->addWidget(child); }

void SectionCard::insertHeaderWidget(int index, QWidget* widget)
{
    widget->setParent(header_);
    // A negative index means just before the arrow, which the constructor adds last: with title,
    // trailing widget and arrow the count is 3, so the new widget goes in at 2.
    headerLayout_->insertWidget(index < 0 ? headerLayout_->count() - 1 : index, widget);
}

// Sets decided_, so a subclass that calls this before the first show keeps its choice, and
// showEvent then skips both the markers and the memory. A collapsible card starts closed, without
// emitting toggled.
void SectionCard::makeCollapsible(bool collapsible)
{
    decided_ = true;
    // Must be set before the calls to canToggle(), whose default answer is this very field.
    collapsible_ = collapsible;
    arrow_->setVisible(collapsible && canToggle());
    header_->setCursor(collapsible && canToggle() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (collapsible) {
        open_ = false;
        refreshBody();
    }
}

// A card that is not collapsible stays open. When canToggle() is false, opening is turned into
// closing, so an open card can still be shut. toggled is emitted only on a real change, after the
// body has been updated.
void SectionCard::setOpen(bool open)
{
    if (!collapsible_) {
        open_ = true;
        return;
    }
    if (open && !canToggle()) open = false;
    if (open == open_) return;
    open_ = open;
    refreshBody();
    Q_EMIT toggled(open);
}

void SectionCard::refreshBody()
{
    const bool shown = !collapsible_ || open_;
    body_->setVisible(shown);
    gap_->setVisible(shown);
    arrow_->setIcon(open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

void SectionCard::showEvent(QShowEvent* event)
{
    // Decided here rather than in the constructor, because the card may get its parent, and the
    // page its marker, only later. Later shows leave the state as the user left it.
    if (!decided_) {
        const bool marked = collapsedSectionsAt(parentWidget());
        makeCollapsible(askedCollapsible_ || marked);
        // A card that is collapsible of its own accord keeps its own memory (if any).
        if (marked && !askedCollapsible_) {
            if (const QString screen = collapsedSectionsKeyAt(parentWidget()); !screen.isEmpty()) {
                // Screen "staff" and title "Notes" give "staff/Notes"; cards with the same title
                // under one screen key share an entry.
                rememberKey_ = screen + u'/' + title();
                // Opened before the connection below is made, so restoring the state does not
                // write it back. A card with no entry stays closed.
                if (const SectionMemory* memory = SectionMemory::of(this); memory && memory->markedCards.value(rememberKey_, false))
                    setOpen(true);
                connect(this, &SectionCard::toggled, this, [this](bool isOpen) {
                    if (SectionMemory* memory = SectionMemory::of(this)) memory->markedCards.insert(rememberKey_, isOpen);
                });
            }
        }
    }
    CardFrame::showEvent(event);
}

bool SectionCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease && collapsible_ && canToggle()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release inside the header counts, so dragging off it before letting go
        // cancels the click.
        if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint())) {
            setOpen(!open_);
            return true;
        }
    }
    return CardFrame::eventFilter(watched, event);
}

void SectionCard::applyColours()
{
    if (icon_) icon_->setColour(displayThemeOf(this).scheme.primary);
}

void SectionCard::changeEvent(QEvent* event)
{
    // The icon's colour is set by hand, so it has to be fetched again when the palette or style
    // changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColours();
    CardFrame::changeEvent(event);
}
