/*
 * Runs the dialog for boxing places on the cockpit picture, from opening it to handing the result
 * to a waiting coroutine. boxes_ is the one list behind the canvas and the panel below it: a drawn
 * box, the suggestion button, Clear and the chips change it, then call refresh(), which passes it
 * to the canvas and rebuilds the panel.
 */
#include "ui/checklists/cockpit_area_editor.h"

#include "ui/checklists/cockpit_canvas.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// index counts from 0, so an unlabelled first box reads "Area 1".
QString cockpitViewChipText(const CockpitArea& a, int index)
{
    return a.label.isEmpty() ? QStringLiteral("Area %1").arg(index + 1) : a.label;
}

} // namespace

CockpitAreaEditor::CockpitAreaEditor(const CockpitMap* map, const QString& lineText, QList<CockpitArea> boxes, QWidget* parent)
    : QDialog(parent), map_(map), text_(lineText), boxes_(std::move(boxes)), panel_(new QWidget)
{
    setObjectName(QStringLiteral("cockpit-editor"));
    setWindowTitle(lineText.isEmpty() ? QStringLiteral("Cockpit area") : lineText);
    resize(520, 760);
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(fontMetrics().elidedText(windowTitle(), Qt::ElideRight, 380));
    head->addWidget(title, 1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("cockpit-done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    head->addWidget(done);
    column->addLayout(head);
    // Passes boxes_, as the parameter has already been moved from. The canvas reports a finished
    // drag through the callback and leaves its own list alone until setBoxes().
    canvas_ = new CockpitCanvas(map, boxes_, true, [this](const CockpitArea& box) { addBox(box); });
    column->addWidget(canvas_, 1);
    column->addWidget(panel_);
    new QVBoxLayout(panel_);
    refresh();
}

void CockpitAreaEditor::addBox(const CockpitArea& box)
{
    boxes_.append(box);
    refresh();
}

void CockpitAreaEditor::addSuggested()
{
    for (const CockpitArea& a : map_->suggest(text_))
        if (!boxes_.contains(a)) boxes_.append(a);
    refresh();
}

void CockpitAreaEditor::clearBoxes()
{
    // Done after this hands back an empty list, which differs from the nullopt of a cancelled
    // dialog.
    boxes_.clear();
    refresh();
}

void CockpitAreaEditor::refresh()
{
    canvas_->setBoxes(boxes_);
    QLayout* layout = panel_->layout();
    // Deleting a layout item leaves its widget alive, so both are deleted here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* tools = new QWidget;
    auto* row = new FlowLayout(tools, 8, 8);
    row->setContentsMargins(0, 0, 0, 0);
    auto* draw = new QPushButton(materialIcon(QStringLiteral("crop_square")), QStringLiteral("Draw"));
    auto* move = new QPushButton(materialIcon(QStringLiteral("open_with")), QStringLiteral("Move picture"));
    draw->setObjectName(QStringLiteral("cockpit-draw"));
    move->setObjectName(QStringLiteral("cockpit-move"));
    draw->setCheckable(true);
    move->setCheckable(true);
    // The mode is a property of the dialog and so outlives the buttons, which each refresh
    // replaces. Unset, it reads as false, matching a canvas that starts out editable.
    const bool drawing = property("moving").toBool() == false;
    draw->setChecked(drawing);
    move->setChecked(!drawing);
    connect(draw, &QPushButton::clicked, this, [this] {
        setProperty("moving", false);
        canvas_->setEditable(true);
        refresh();
    });
    connect(move, &QPushButton::clicked, this, [this] {
        setProperty("moving", true);
        canvas_->setEditable(false);
        refresh();
    });
    row->addWidget(draw);
    row->addWidget(move);
    const QList<CockpitArea> suggested = map_->suggest(text_);
    if (!suggested.isEmpty()) {
        QStringList names;
        // Keeps the text before the first colon: "A: B" gives "A", and a label without a colon
        // stays whole.
        for (const CockpitArea& a : suggested) names << a.label.section(u':', 0, 0);
        auto* add = new QPushButton(materialIcon(QStringLiteral("auto_fix_high")), QStringLiteral("Add ") + names.join(QStringLiteral(", ")));
        add->setObjectName(QStringLiteral("cockpit-add-suggested"));
        connect(add, &QPushButton::clicked, this, [this] { addSuggested(); });
        row->addWidget(add);
    }
    if (!boxes_.isEmpty()) {
        auto* clear = new QPushButton(QStringLiteral("Clear"));
        clear->setObjectName(QStringLiteral("cockpit-clear"));
        connect(clear, &QPushButton::clicked, this, [this] { clearBoxes(); });
        row->addWidget(clear);
    }
    layout->addWidget(tools);
    if (boxes_.isEmpty()) {
        auto* hint = new QLabel(QStringLiteral("Draw a box over the place on the picture (zoom in first with the Move picture "
                                               "button). Without a box the line shows the panels its name mentions."));
        hint->setWordWrap(true);
        hint->setObjectName(QStringLiteral("cockpit-hint"));
        layout->addWidget(hint);
        return;
    }
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < boxes_.size(); ++i) {
        auto* chip = new QPushButton(cockpitViewChipText(boxes_[i], i) + QStringLiteral("  ✕"));
        chip->setObjectName(QStringLiteral("cockpit-chip-%1").arg(i));
        // The captured index stays right because each change to boxes_ ends in refresh(), which
        // makes new chips. Of three boxes, removing 0 turns 1 and 2 into 0 and 1.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            boxes_.removeAt(i);
            refresh();
        });
        flow->addWidget(chip);
    }
    layout->addWidget(chips);
}

QCoro::Task<std::optional<QList<CockpitArea>>> editCockpitAreas(QWidget* context, const CockpitMap* map,
                                                                  const QString& lineText, QList<CockpitArea> boxes)
{
    auto* editor = new CockpitAreaEditor(map, lineText, std::move(boxes), context ? context->window() : nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<QList<CockpitArea>> result;
    // finished arrives while the editor still exists, so boxes() can be read despite
    // WA_DeleteOnClose.
    QObject::connect(editor, &QDialog::finished, editor, [editor, result](int code) {
        result.complete(code == QDialog::Accepted ? std::optional(editor->boxes()) : std::nullopt);
    });
    // Covers an editor destroyed without finishing, for instance with its parent window, which
    // would leave the coroutine waiting forever. After a normal close it runs second, so the first
    // completion has to count.
    QObject::connect(editor, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    editor->open();
    co_return co_await result;
}
