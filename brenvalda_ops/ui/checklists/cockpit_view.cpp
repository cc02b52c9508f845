#include "ui/checklists/cockpit_view.h"

#include "ui/checklists/cockpit_drawing.h"

#include "model/checklists.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "util/owned_coroutine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

struct CockpitBounds {
    double minX, minY, maxX, maxY;
};

CockpitBounds cockpitViewBounds(const QList<CockpitArea>& boxes)
{
    CockpitBounds b{1, 1, 0, 0};
    for (const CockpitArea& a : boxes) {
        b.minX = std::min(b.minX, a.x);
        b.minY = std::min(b.minY, a.y);
        b.maxX = std::max(b.maxX, a.x + a.w);
        b.maxY = std::max(b.maxY, a.y + a.h);
    }
    return b;
}

void cockpitViewPaintBoxes(QPainter& p, double pw, double ph, const QList<CockpitArea>& boxes,
                           const std::optional<CockpitArea>& pending, const QColor& colour)
{
    QList<CockpitArea> all = boxes;
    if (pending) all.append(*pending);
    QColor fill = colour;
    fill.setAlphaF(0.16);
    const double grow = pw * 0.002;
    const double radius = pw * 0.004;
    p.setPen(QPen(colour, std::max(2.0, pw * 0.003)));
    for (const CockpitArea& a : all) {
        const QRectF r = QRectF(QPointF(a.x * pw, a.y * ph), QPointF((a.x + a.w) * pw, (a.y + a.h) * ph)).adjusted(-grow, -grow, grow, grow);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, fill);
        p.drawPath(path);
    }
}

QString cockpitViewChipText(const CockpitArea& a, int index)
{
    return a.label.isEmpty() ? QStringLiteral("Area %1").arg(index + 1) : a.label;
}

} // namespace

QSizeF CockpitGeometry::pictureSize(double width, double height)
{
    const double w = std::min(width, height * CockpitMap::aspect);
    return {w, w / CockpitMap::aspect};
}

QTransform CockpitGeometry::fit(const QSizeF& viewport, const QSizeF& picture, const QList<CockpitArea>& boxes)
{
    const double W = viewport.width(), H = viewport.height();
    if (boxes.isEmpty()) return QTransform::fromTranslate((W - picture.width()) / 2, 0);
    const CockpitBounds b = cockpitViewBounds(boxes);
    const double bw = std::max(1.0, (b.maxX - b.minX) * picture.width());
    const double bh = std::max(1.0, (b.maxY - b.minY) * picture.height());
    const double s = std::clamp(std::min(W * 0.6 / bw, H * 0.6 / bh), 1.0, 5.0);
    const double cx = (b.minX + b.maxX) / 2 * picture.width();
    const double cy = (b.minY + b.maxY) / 2 * picture.height();
    return QTransform(s, 0, 0, s, W / 2 - cx * s, H / 2 - cy * s);
}

QRectF CockpitGeometry::closeUp(const QList<CockpitArea>& boxes)
{
    const CockpitBounds b = cockpitViewBounds(boxes);
    const double mx = std::max(0.03, (b.maxX - b.minX) * 0.4);
    const double my = std::max(0.02, (b.maxY - b.minY) * 0.4);
    const double left = std::clamp(b.minX - mx, 0.0, 1.0), top = std::clamp(b.minY - my, 0.0, 1.0);
    const double right = std::clamp(b.maxX + mx, 0.0, 1.0), bottom = std::clamp(b.maxY + my, 0.0, 1.0);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<CockpitArea> CockpitGeometry::boxFromDrag(QPointF start, QPointF end)
{
    const auto clampPoint = [](QPointF p) { return QPointF(std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0)); };
    start = clampPoint(start);
    end = clampPoint(end);
    const double x = std::min(start.x(), end.x()), y = std::min(start.y(), end.y());
    const double w = std::abs(end.x() - start.x()), h = std::abs(end.y() - start.y());
    // The picture is drawn at fractions that carry float noise: compare at the stored precision.
    const auto above = [](double v) { return std::round(v * 1e9) > 0.004 * 1e9; };
    if (!above(w) || !above(h)) return std::nullopt;
    return CockpitArea{x, y, w, h, {}};
}

QImage cockpitPicture(const CockpitMap& map)
{
    // A picture shipped under the map's path goes first; else the program draws its own.
    QImage image(QStringLiteral(":/") + map.image());
    if (!image.isNull()) return image;
    return CockpitDrawing::picture(map);
}

CockpitCanvas::CockpitCanvas(const CockpitMap* map, QList<CockpitArea> boxes, bool editable,
                             std::function<void(const CockpitArea&)> onNewBox, QWidget* parent)
    : QWidget(parent), map_(map), image_(cockpitPicture(*map)), boxes_(std::move(boxes)), editable_(editable),
      onNewBox_(std::move(onNewBox))
{
    setObjectName(QStringLiteral("cockpit-canvas"));
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CockpitCanvas::setBoxes(QList<CockpitArea> boxes)
{
    boxes_ = std::move(boxes);
    update();
}

QPointF CockpitCanvas::toWidget(QPointF fraction) const
{
    return transform_.map(QPointF(fraction.x() * picture_.width(), fraction.y() * picture_.height()));
}

QPointF CockpitCanvas::fractionAt(QPointF widgetPoint) const
{
    const QPointF p = transform_.inverted().map(widgetPoint);
    return {std::clamp(p.x() / picture_.width(), 0.0, 1.0), std::clamp(p.y() / picture_.height(), 0.0, 1.0)};
}

void CockpitCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    picture_ = CockpitGeometry::pictureSize(width(), height());
    // A zoom of the user's stays until the viewport changes size.
    if (fittedFor_ != size()) {
        fittedFor_ = size();
        transform_ = CockpitGeometry::fit(size(), picture_, boxes_);
    }
}

void CockpitCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setClipRect(rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(transform_);
    p.drawImage(QRectF(QPointF(0, 0), picture_), image_);
    std::optional<CockpitArea> pending;
    if (start_ && current_)
        pending = CockpitArea{std::min(start_->x(), current_->x()), std::min(start_->y(), current_->y()),
                              std::abs(current_->x() - start_->x()), std::abs(current_->y() - start_->y()), {}};
    cockpitViewPaintBoxes(p, picture_.width(), picture_.height(), boxes_, pending, displayThemeOf(this).look.warn);
}

void CockpitCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (editable_) start_ = current_ = fractionAt(event->position());
    else panFrom_ = event->position();
}

void CockpitCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (start_) {
        current_ = fractionAt(event->position());
        update();
    } else if (panFrom_) {
        const QPointF d = event->position() - *panFrom_;
        panFrom_ = event->position();
        transform_ = transform_ * QTransform::fromTranslate(d.x(), d.y());
        update();
    }
}

void CockpitCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    panFrom_.reset();
    if (!start_) return;
    const QPointF start = *start_;
    const QPointF end = fractionAt(event->position());
    start_.reset();
    current_.reset();
    update();
    if (const auto box = CockpitGeometry::boxFromDrag(start, end); box && onNewBox_) onNewBox_(*box);
}

void CockpitCanvas::wheelEvent(QWheelEvent* event)
{
    const double factor = std::pow(1.0015, event->angleDelta().y());
    const double scale = std::clamp(transform_.m11() * factor, 0.5, 12.0);
    const double applied = scale / transform_.m11();
    const QPointF at = event->position();
    transform_ = transform_ * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(applied, applied) *
                 QTransform::fromTranslate(at.x(), at.y());
    update();
}

CockpitCloseUp::CockpitCloseUp(const CockpitMap* map, QList<CockpitArea> boxes, QWidget* parent)
    : QWidget(parent), image_(cockpitPicture(*map)), boxes_(std::move(boxes))
{
    setObjectName(QStringLiteral("cockpit-closeup"));
}

void CockpitCloseUp::paintEvent(QPaintEvent*)
{
    if (boxes_.isEmpty()) return;
    const QRectF cut = CockpitGeometry::closeUp(boxes_);
    const double c = CockpitMap::aspect * cut.width() / cut.height();
    const double W = width(), H = height();
    QSizeF shown = H < W / c ? QSizeF(c * H, H) : QSizeF(W, W / c);
    const QPointF origin((W - shown.width()) / 2, (H - shown.height()) / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(origin, shown));
    const double fullW = shown.width() / cut.width(), fullH = shown.height() / cut.height();
    p.translate(origin.x() - fullW * cut.left(), origin.y() - fullH * cut.top());
    p.drawImage(QRectF(0, 0, fullW, fullH), image_);
    cockpitViewPaintBoxes(p, fullW, fullH, boxes_, std::nullopt, displayThemeOf(this).look.warn);
}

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
    boxes_.clear();
    refresh();
}

void CockpitAreaEditor::refresh()
{
    canvas_->setBoxes(boxes_);
    QLayout* layout = panel_->layout();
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
    QObject::connect(editor, &QDialog::finished, editor, [editor, result](int code) {
        result.complete(code == QDialog::Accepted ? std::optional(editor->boxes()) : std::nullopt);
    });
    QObject::connect(editor, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    editor->open();
    co_return co_await result;
}

CockpitViewScreen::CockpitViewScreen(Repo& repo, const CockpitMap* map, const ChecklistItem& item, const QString& checklistId,
                                     const QString& sectionId, QWidget* parent)
    : QWidget(parent), repo_(repo), map_(map), item_(item), checklistId_(checklistId), sectionId_(sectionId)
{
    setObjectName(QStringLiteral("cockpit-view"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    build();
}

QString CockpitViewScreen::caption() const
{
    const QList<CockpitArea> boxes = map_->areasOf(item_);
    const bool mayPlace = ChecklistRules::canEdit(repo_.me() ? std::make_optional(Person(*repo_.me())) : std::nullopt);
    if (boxes.isEmpty())
        return QStringLiteral("Needs placement: no place is marked for this line yet.") +
               (mayPlace ? QStringLiteral(" Tap Place it and draw a box over the control.") : QStringLiteral(" The office can mark it."));
    QStringList labels;
    for (const CockpitArea& a : boxes)
        if (!a.label.isEmpty()) labels << a.label;
    QString text = labels.join(QStringLiteral("  ·  "));
    if (item_.areas.isEmpty()) {
        text += QStringLiteral("\nSuggested from the name of the line, not checked against the exact control.");
        if (mayPlace) text += QStringLiteral(" Tap Adjust to mark the exact control.");
    }
    return text;
}

void CockpitViewScreen::place(const QList<CockpitArea>& boxes)
{
    const auto checklist = ChecklistLookups::checklist(repo_, checklistId_);
    if (!checklist) return;
    JsonArray sections;
    for (const ChecklistSection& s : checklist->sections()) {
        if (s.id != sectionId_) {
            sections.push_back(s.toJson());
            continue;
        }
        QList<ChecklistItem> items = s.items;
        for (ChecklistItem& i : items)
            if (i.id == item_.id) i = i.copyWith(boxes);
        sections.push_back(s.copyWith({.items = items}).toJson());
    }
    repo_.patch(Checklist::recordType, checklistId_, {{"sections", Json(sections)}});
    item_ = item_.copyWith(boxes);
    build();
}

void CockpitViewScreen::build()
{
    delete content_;
    content_ = new QWidget;
    layout()->addWidget(content_);
    const QList<CockpitArea> boxes = map_->areasOf(item_);
    const bool mayPlace = ChecklistRules::canEdit(repo_.me() ? std::make_optional(Person(*repo_.me())) : std::nullopt);
    auto* body = new QWidget;
    QString title = item_.text;
    if (!item_.value.isEmpty()) title += QStringLiteral(" · ") + item_.value;
    auto* scaffold = new PageScaffold(title, body);
    if (mayPlace) {
        auto* placeButton = new QToolButton;
        placeButton->setObjectName(QStringLiteral("cockpit-place"));
        placeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        placeButton->setIcon(materialIcon(QStringLiteral("edit_location_alt")));
        placeButton->setText(boxes.isEmpty() ? QStringLiteral("Place it") : QStringLiteral("Adjust"));
        connect(placeButton, &QToolButton::clicked, this, ownedSlot([this]() -> QCoro::Task<> {
            QPointer<CockpitViewScreen> self(this);
            const auto result = co_await editCockpitAreas(this, map_, item_.text, map_->areasOf(item_));
            if (result && self) self->place(*result);
        }));
        scaffold->addAction(placeButton);
    }
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (!boxes.isEmpty()) {
        auto* strip = new QWidget;
        strip->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(ScreenColours::now().stage)));
        strip->setMinimumHeight(160);
        auto* s = new QVBoxLayout(strip);
        s->setContentsMargins(0, 0, 0, 0);
        s->addWidget(new CockpitCloseUp(map_, boxes));
        column->addWidget(strip, 34);
    }
    column->addWidget(new CockpitCanvas(map_, boxes, false), 66);
    auto* caption = new QLabel(this->caption());
    caption->setObjectName(QStringLiteral("cockpit-caption"));
    caption->setWordWrap(true);
    column->addWidget(caption);
    auto* c = new QVBoxLayout(content_);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(scaffold);
}

void openCockpit(QWidget* context, Repo& repo, const QString& checklistId, const QString& helicopterId,
                 const ChecklistItem& item, const QString& sectionId)
{
    const auto helicopter = Lookups::helicopter(repo, helicopterId);
    const CockpitMap* map = helicopter ? CockpitMap::of(helicopter->model()) : nullptr;
    if (!map) {
        showMessage(context, QStringLiteral("This helicopter type has no cockpit picture yet."),
                    MessageOptions{.duration = std::chrono::milliseconds(4000)});
        return;
    }
    pushPage(context, new CockpitViewScreen(repo, map, item, checklistId, sectionId));
}
