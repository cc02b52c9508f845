/*
 * Shows one document kind in two forms that sit in the same area: the wide diagram with arrows,
 * and a narrow list whose parts carry source chips. Both are built up front from the stored kind,
 * and just one is visible at a time. An event filter on the area calls choose() on each resize,
 * which compares the area's width with kDocDiagramWideFrom and swaps the two when the answer
 * changes.
 */
#include "ui/theme/screen_colours.h"
#include "ui/data_flow/doc_diagram.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/data_flow/doc_diagram_wide.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A source's name in its colour behind a small left arrow, on the surface colour.
QWidget* docDiagramChip(DocSource source, const QColor& surface)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("doc-chip"));
    // The id keeps the background and the rounding off the labels inside the chip, which are
    // QFrames too.
    chip->setStyleSheet(QStringLiteral("QFrame#doc-chip { background: %1; border-radius: 8px; }").arg(cssColour(surface)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 8, 2);
    row->setSpacing(3);
    row->addWidget(new IconLabel(QStringLiteral("west"), 12, DocSources::color(source)));
    row->addWidget(DataFlowUi::text(DocSources::label(source), 11, 600, DocSources::color(source)));
    return chip;
}

} // namespace

// The argument is moved into kind_, so the body must read kind_ from here on; kind itself may be
// empty by then.
DocDiagramCard::DocDiagramCard(DocKind kind, QWidget* parent) : DataFlowGlass({}, parent), kind_(std::move(kind))
{
    setObjectName(QStringLiteral("doc-diagram-card"));
    const DisplayTheme& theme = displayThemeOf(parent);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconLabel(kind_.icon, 24, theme.scheme.primary), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(DataFlowUi::text(kind_.title, 16, 700, theme.scheme.onSurface));
    titles->addWidget(DataFlowUi::text(kind_.subtitle, 12, 400, muted, true));
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(DataFlowUi::text(kind_.when, 12.5, 400, theme.scheme.onSurface, true));
    QLabel* file = DataFlowUi::text(kind_.file, 11, 400, muted, true);
    QFont mono = file->font();
    // The style hint lets Qt pick another fixed-width font where no family of this name exists.
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    file->setFont(mono);
    file->setObjectName(QStringLiteral("doc-file"));
    layout->addWidget(file);

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("doc-diagram-area"));
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    wide_ = new DocDiagramWide(kind_);
    areaLayout->addWidget(wide_);

    narrow_ = DataFlowUi::docPaper();
    // The paper's style sheet selects this very name, so giving the list another name would cost
    // it its background and rounding.
    narrow_->setObjectName(QStringLiteral("doc-paper"));
    auto* list = new QVBoxLayout(narrow_);
    list->setContentsMargins(8, 8, 8, 8);
    list->setSpacing(6);
    for (const DocPart& part : kind_.parts) {
        QFrame* box = DataFlowUi::docPartBox(part, 12.5, 12);
        auto* chips = new FlowLayout(6, 4);
        for (DocSource s : part.sources) chips->addWidget(docDiagramChip(s, theme.scheme.surface));
        // layout() returns a plain QLayout, which has no addLayout. The cast holds because
        // docPartBox gives its box a QVBoxLayout; a change of layout there must be followed here.
        static_cast<QVBoxLayout*>(box->layout())->addLayout(chips);
        list->addWidget(box);
    }
    areaLayout->addWidget(narrow_);
    // The card starts wide. This has to agree with isWide(), which choose() takes as the present
    // state at the first resize.
    narrow_->hide();
    area_->installEventFilter(this);
    layout->addWidget(area_);
}

// Asks isHidden() and not isVisible(): a widget counts as not visible while its window or page is
// not shown, which would make a wide card look narrow before its first showing.
bool DocDiagramCard::isWide() const { return !wide_->isHidden(); }

bool DocDiagramCard::eventFilter(QObject* watched, QEvent* event)
{
    // The area's resize is only observed: the base class's answer is returned, so the area still
    // handles the event and lays out its contents.
    if (watched == area_ && event->type() == QEvent::Resize) choose();
    return DataFlowGlass::eventFilter(watched, event);
}

void DocDiagramCard::choose()
{
    const bool wide = area_->width() >= kDocDiagramWideFrom;
    // Leaves the widgets alone unless the limit was crossed, so a drag of the window does not
    // cause a new layout through here at each step. A width equal to the limit counts as wide.
    if (wide == isWide()) return;
    wide_->setVisible(wide);
    narrow_->setVisible(!wide);
}
