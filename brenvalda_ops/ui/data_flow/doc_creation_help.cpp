/*
 * Builds a fixed page of two cards in the constructor: the four steps from input to folder with
 * arrows between them, and a legend with one line for each source DocSources lists. Both cards get
 * their heading from docDiagramTitle and their plain labels from DataFlowUi::text. Nothing is
 * updated afterwards; DataFlowScreen::help makes a new page for each opening, which then reads the
 * theme of that moment.
 */
#include "ui/data_flow/doc_creation_help.h"

#include "ui/data_flow/data_flow_glass.h"
#include "ui/data_flow/data_flow_parts.h"
#include "ui/data_flow/flow_geometry.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Hands the heading's row back through the reference and overwrites whatever the pointer held. The
// row belongs to no layout yet, so the caller must add it to one, which also gives the label its
// parent.
QLabel* docDiagramTitle(const QString& icon, const QString& text, const QColor& primary, QHBoxLayout*& row, QWidget* parent)
{
    row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new IconLabel(icon, 16, primary, parent));
    QLabel* label = DataFlowUi::text(text, 12, 700, primary);
    // Starts from the label's own font so that the size and weight set by DataFlowUi::text survive
    // the added letter spacing.
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    row->addWidget(label, 1);
    return label;
}

} // namespace

DocCreationHelp::DocCreationHelp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("doc-creation-help"));
    const DisplayTheme& theme = displayThemeOf(parent);
    const QColor primary = theme.scheme.primary;
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* pipeline = new DataFlowGlass(withOpacity(primary, 0.4));
    pipeline->setObjectName(QStringLiteral("doc-pipeline"));
    auto* pl = new QVBoxLayout(pipeline);
    pl->setContentsMargins(16, 16, 16, 16);
    pl->setSpacing(12);
    QHBoxLayout* titleRow = nullptr;
    docDiagramTitle(QStringLiteral("library_books"), QStringLiteral("HOW EVERY DOCUMENT IS MADE"), primary, titleRow, pipeline);
    pl->addLayout(titleRow);
    // The texts are read with fromLatin1, so a character outside Latin-1 in one of the rows would
    // come out garbled.
    struct Step {
        const char* icon;
        const char* title;
        const char* text;
    };
    static const Step steps[] = {
        {"smartphone", "Input", "Crew and office fill tabs and forms, also offline"},
        {"sync", "Sync", "Every change goes to the server"},
        {"dns", "PDF", "The server builds the PDF as soon as the required data is there"},
        {"folder", "Folder", "Saved in Base / Activity / Day; replaced when data changes"},
    };
    auto* stepsRow = new QHBoxLayout;
    stepsRow->setSpacing(6);
    // The bound must match the number of rows in steps. An arrow goes before each step but the
    // first, so four steps get three arrows.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) stepsRow->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 18, muted), 0, Qt::AlignVCenter);
        auto* step = new QWidget;
        step->setObjectName(QStringLiteral("doc-step"));
        auto* sl = new QVBoxLayout(step);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(4);
        sl->addWidget(new IconLabel(QString::fromLatin1(steps[i].icon), 26, primary), 0, Qt::AlignHCenter);
        QLabel* title = DataFlowUi::text(QString::fromLatin1(steps[i].title), 13, 700, theme.scheme.onSurface);
        title->setAlignment(Qt::AlignHCenter);
        sl->addWidget(title);
        // Wrapping lets the four columns become narrow; without it the longest sentence would set
        // the least width of its column.
        QLabel* text = DataFlowUi::text(QString::fromLatin1(steps[i].text), 11.5, 400, muted, true);
        text->setAlignment(Qt::AlignHCenter);
        sl->addWidget(text);
        // Takes up the spare height, so the icons and titles of the steps stay level when one text
        // wraps onto more lines than its neighbours.
        sl->addStretch(1);
        // Equal stretch shares the width evenly among the steps, while the arrows, with stretch 0,
        // keep their own size.
        stepsRow->addWidget(step, 1);
    }
    pl->addLayout(stepsRow);
    pl->addWidget(DataFlowUi::text(
        QStringLiteral("Each PDF carries the data it was made from, so \"Open a PDF to correct it\" brings you back to its "
                       "editor. Fields filled automatically can always be overwritten in the form."),
        12, 400, muted, true));
    column->addWidget(pipeline);

    auto* legend = new DataFlowGlass;
    legend->setObjectName(QStringLiteral("doc-legend"));
    auto* ll = new QVBoxLayout(legend);
    ll->setContentsMargins(16, 16, 16, 16);
    ll->setSpacing(8);
    // titleRow can be used again here because the pipeline card's layout has already taken the
    // first row.
    docDiagramTitle(QStringLiteral("palette"), QStringLiteral("LEGEND · WHERE THE DATA COMES FROM"), primary, titleRow, legend);
    ll->addLayout(titleRow);
    for (DocSource s : DocSources::all()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new IconLabel(DocSources::icon(s), 16, DocSources::color(s)), 0, Qt::AlignTop);
        // One rich-text label holds both name and detail, so the detail wraps below the name as
        // running text. The names are escaped so that "<" or "&" in them shows as typed, and the
        // single arg() call with four values leaves a "%1" inside a value untouched.
        auto* label = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:700; font-size:12.5px\">%2</span>"
                                                "&nbsp;&nbsp;<span style=\"color:%3; font-size:12px\">%4</span>")
                                     .arg(DocSources::color(s).name(), DocSources::label(s).toHtmlEscaped(), muted.name(),
                                          DocSources::detail(s).toHtmlEscaped()));
        label->setObjectName(QStringLiteral("doc-legend-line"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        line->addWidget(label, 1);
        ll->addLayout(line);
    }
    // Neither card has a stretch below it, so spare height in the page is shared between the two.
    column->addWidget(legend);
}
