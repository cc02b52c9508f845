/*
 * Draws the organisation as a zoomable chart and lets managers change it. Each build reads the
 * tree and the people from the repo, groups the people by branch, computes a layout and then
 * creates a widget per box on a fixed-size canvas. Sizes come from the layout and not from the
 * widgets, so the heights assumed there must match what the box functions create. Changes go the
 * other way: a drop or a menu choice patches the repo and leaves the boxes alone, and the builder,
 * which watches those record types, makes them anew. Zoom and position live in controller_,
 * outside the rebuilt page.
 */
#include "ui/people/people_chart.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialog_closed.h"
#include "skills/skills.h"
#include "ui/people/people_skills.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/brand_image.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"
#include "util/dates.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// ---- layout -----------------------------------------------------------------------------------

QPointF PeopleChartBox::topLeft() const { return {centre.x() - PeopleChartLayout::boxWidth / 2, centre.y() - height / 2}; }

// Must agree with chartPeople(), which switches from rows to avatars at the same count of six. An
// empty branch is 52 high, three people give 52 + 6 + 120 = 178 and six give 298. Seven avatars,
// at five to a line, need two lines: 52 + 6 + 88 = 146. The division by 5.0 keeps the fraction
// that ceil needs.
double PeopleChartLayout::boxHeight(int people)
{
    if (people <= 0) return 52;
    if (people <= 6) return 52 + 6 + 40.0 * people;
    return 52 + 6 + 44.0 * std::ceil(people / 5.0);
}

PeopleChartLayout::PeopleChartLayout(const PeopleChartTree& chart, const std::function<QList<Person>(const QString&)>& peopleOf)
    : chart_(chart)
{
    const ChartNode root = chart_.root();
    // Measure every node reached from the root; a loop in the parent links is walked once.
    QList<std::pair<ChartNode, int>> pending{{root, 0}};
    // Nodes are taken from the front and children added at the back, so a node reached by two ways
    // keeps its smallest depth. Boxes must be complete before total() is called, since that reads
    // their heights.
    while (!pending.isEmpty()) {
        const auto [node, depth] = pending.takeFirst();
        if (boxes_.contains(node.id)) continue;
        PeopleChartBox box{.node = node, .people = peopleOf(node.id), .depth = depth};
        box.height = boxHeight(int(box.people.size()));
        boxes_.insert(node.id, box);
        for (const ChartNode& child : chart_.childrenOf(node.id)) pending.append({child, depth + 1});
    }
    const QList<ChartNode> first = chart_.childrenOf(root.id);
    double right = 0, left = 0;
    QList<QString> rightSide, leftSide;
    for (const ChartNode& child : first) {
        // Each branch goes to the side that is shorter so far, and to the right on a tie. Branches
        // with spans of 100, 300 and 100 go right, left and right: after two of them the right
        // side is the shorter one.
        if (right > left) {
            leftSide << child.id;
            left += total(child.id) + gap;
        } else {
            rightSide << child.id;
            right += total(child.id) + gap;
        }
    }
    // The taller side sets the height, unless the root's own box is higher still. The root sits at
    // half of it and each side is centred on the same line.
    const double h = std::max({right, left, boxes_[root.id].height});
    boxes_[root.id].centre = QPointF(0, h / 2);
    for (const auto& [side, ids] : {std::pair{1, rightSide}, std::pair{-1, leftSide}}) {
        double sum = 0;
        for (const QString& id : ids) sum += total(id);
        // Gaps count only between branches, so one branch adds none. Were the gap 20, spans of 200
        // and 100 in a height of 600 would start at (600 - 320) / 2 = 140, with the second at 140
        // + 200 + 20 = 360.
        double y = (h - (sum + (ids.size() > 1 ? gap * double(ids.size() - 1) : 0))) / 2;
        for (const QString& id : ids) {
            place(id, side, 1, y);
            y += total(id) + gap;
        }
    }
    double minX = 0, maxX = 0;
    bool firstBox = true;
    for (const PeopleChartBox& b : std::as_const(boxes_)) {
        minX = firstBox ? b.centre.x() : std::min(minX, b.centre.x());
        maxX = firstBox ? b.centre.x() : std::max(maxX, b.centre.x());
        firstBox = false;
    }
    // So far the root's centre is at x = 0 and the left side is negative. The shift puts the
    // leftmost centre at 175 and leaves 60 above; the size adds the same on the far sides. With
    // centres from -300 to 300 the root lands at 475 in a width of 950.
    for (PeopleChartBox& b : boxes_) b.centre += QPointF(175 - minX, 60);
    size_ = QSizeF(maxX - minX + 350, h + 120);
}

// The height a branch needs together with everything below it. Results are kept in totals_,
// because the constructor and place() ask for the same branch several times.
double PeopleChartLayout::total(const QString& id)
{
    if (const auto it = totals_.constFind(id); it != totals_.constEnd()) return *it;
    totals_.insert(id, boxes_.value(id).height); // a loop back here ends at the box itself
    double children = 0;
    int n = 0;
    for (const ChartNode& child : chart_.childrenOf(id)) {
        if (!boxes_.contains(child.id)) continue;
        children += total(child.id);
        ++n;
    }
    if (n > 1) children += gap * (n - 1);
    // The box and the stack of its children stand side by side, so the taller of the two decides.
    // A box of 178 with children of 298 and 146 needs 444 plus one gap.
    const double t = std::max(boxes_.value(id).height, children);
    totals_.insert(id, t);
    return t;
}

// Centres the box within its span, which begins at top, and then stacks the children's spans
// around the same middle. The sign of side mirrors the x position, so depth 2 on the left is at -2
// * column. A side other than 0 also marks the box as placed, which ends a loop.
void PeopleChartLayout::place(const QString& id, int side, int depth, double top)
{
    if (!boxes_.contains(id)) return;
    PeopleChartBox& box = boxes_[id];
    if (box.side != 0) return; // placed already (a loop)
    const double t = total(id);
    box.side = side;
    box.centre = QPointF(side * depth * column, top + t / 2);
    QList<QString> kids;
    double sum = 0;
    for (const ChartNode& child : chart_.childrenOf(id))
        if (boxes_.contains(child.id)) {
            kids << child.id;
            sum += total(child.id);
        }
    // When the box is taller than its children, the spare height is split above and below them. A
    // box of 298 with a single child of 52 starts the child 123 below top.
    double y = top + (t - (sum + (kids.size() > 1 ? gap * double(kids.size() - 1) : 0))) / 2;
    for (const QString& k : kids) {
        place(k, side, depth + 1, y);
        y += total(k) + gap;
    }
}

// People are grouped under the branch placeOf() gives them, after a search in the full name that
// ignores case. A branch without a match gets no entry, so its box is laid out as an empty one and
// the tree itself stays whole.
QHash<QString, QList<Person>> peopleChartGroups(const RecordLookup& lookup, const PeopleChartTree& chart, const QString& query)
{
    QHash<QString, QList<Person>> groups;
    const QString q = query.toLower();
    for (const Person& p : Lookups::people(lookup)) {
        if (!q.isEmpty() && !p.fullName().toLower().contains(q)) continue;
        groups[chart.placeOf(p)].append(p);
    }
    // The stable sort keeps people with the same last name in the order the lookup gave. A missing
    // last name counts as empty and comes first.
    for (QList<Person>& list : groups)
        std::stable_sort(list.begin(), list.end(), [](const Person& a, const Person& b) {
            return a.record().str(u"lastName").value_or(QString()) < b.record().str(u"lastName").value_or(QString());
        });
    return groups;
}

// Expects a chart with width and height above zero, which fitIfNeeded() checks. The scale stays
// between 0.5 and 1, so a large chart may not fit: 4000 x 1000 in a viewport of 800 x 600 would
// need 0.196 and gets 0.5. Its width of 2000 is then too wide, so the root is centred across,
// while the height of 500 fits and leaves 50 above and below. Each direction is decided by itself.
PeopleChartFit peopleChartFit(const QSizeF& viewport, const QSizeF& chart, const QPointF& rootCentre)
{
    double scale = std::min(viewport.width() / chart.width(), viewport.height() / chart.height()) * 0.98;
    scale = std::clamp(scale, 0.5, 1.0);
    const double x = chart.width() * scale > viewport.width() ? viewport.width() / 2 - rootCentre.x() * scale
                                                               : (viewport.width() - chart.width() * scale) / 2;
    const double y = chart.height() * scale > viewport.height() ? viewport.height() / 2 - rootCentre.y() * scale
                                                                 : (viewport.height() - chart.height() * scale) / 2;
    return {QPointF(x, y), scale};
}

QString peopleChartIcon(const QString& key)
{
    static const QHash<QString, QString> icons{
        {"company", "business"},          {"star", "star_outline"},
        {"creator", "auto_awesome_outlined"}, {"management", "workspace_premium_outlined"},
        {"office", "business_outlined"},  {"badge", "badge_outlined"},
        {"safety", "health_and_safety_outlined"}, {"code", "code"},
        {"flight", "flight_outlined"},    {"seat", "airline_seat_recline_normal"},
        {"build", "build_outlined"},      {"healing", "healing_outlined"},
        {"medical", "medical_services_outlined"}, {"terrain", "terrain_outlined"},
        {"support", "support_agent_outlined"}};
    // A key outside the table, an empty one included, gets the icon of a group.
    return icons.value(key, QStringLiteral("groups_outlined"));
}

// Two ids in UTF-8 with a line break between them. An id holding a line break itself would split
// into more than two parts and be refused by the reader below.
QMimeData* peopleChartPayload(const QString& personId, const QString& fromNode)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(peopleChartMime), (personId + QLatin1Char('\n') + fromNode).toUtf8());
    return data;
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

// Checks the format only. Whether the person and the branch still exist is settled in
// movePerson().
std::optional<std::pair<QString, QString>> peopleChartPayloadOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(peopleChartMime))) return std::nullopt;
    const QStringList parts = QString::fromUtf8(data->data(QString::fromLatin1(peopleChartMime))).split(QLatin1Char('\n'));
    if (parts.size() != 2) return std::nullopt;
    return std::pair{parts[0], parts[1]};
}

// The connector curves behind the boxes.
class PeopleChartCanvas : public QWidget {
public:
    explicit PeopleChartCanvas(QList<std::pair<QPointF, QPointF>> lines) : lines_(std::move(lines)) { setAcceptDrops(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette().color(QPalette::Highlight);
        c.setAlphaF(0.5);
        p.setPen(QPen(c, 2));
        for (const auto& [a, b] : lines_) {
            // Both control points sit halfway across, each at the height of its own end, so the
            // curve leaves and arrives level. From (100, 40) to (300, 200) they are (200, 40) and
            // (200, 200).
            const double mid = (a.x() + b.x()) / 2;
            QPainterPath path(a);
            path.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
            p.drawPath(path);
        }
    }

private:
    QList<std::pair<QPointF, QPointF>> lines_;
};

// The surface colour over a person who holds none of the chosen skills.
class PeopleChartFade : public QWidget {
public:
    explicit PeopleChartFade(QWidget* over) : QWidget(over)
    {
        // Clicks and presses pass through to the tile below, so a faded person can still be opened
        // and dragged.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(over->rect());
        // The tile gets its real size only when it is laid out, after this constructor has run.
        // The filter follows each resize and returns false, so the tile still receives the event.
        over->installEventFilter(this);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor c = palette().color(QPalette::Window);
        c.setAlphaF(0.72);
        p.fillRect(rect(), c);
    }
};

class PeopleChartBranch : public QFrame {
public:
    // Without dropTarget the frame receives no drag events at all, which is how the chart stays
    // fixed for people who are not managers.
    PeopleChartBranch(PeopleChart* chart, QString nodeId, bool dropTarget) : chart_(chart), nodeId_(std::move(nodeId))
    {
        setAcceptDrops(dropTarget);
    }
    bool tinted() const { return tinted_; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        const auto payload = peopleChartPayloadOf(e->mimeData());
        // Foreign data and the branch the person comes from are both refused, so only a branch
        // that would really change something lights up.
        if (!payload || payload->second == nodeId_) {
            e->ignore();
            return;
        }
        setTint(true);
        e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        const auto payload = peopleChartPayloadOf(e->mimeData());
        if (payload && payload->second != nodeId_) e->acceptProposedAction();
        else e->ignore();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { setTint(false); }
    void dropEvent(QDropEvent* e) override
    {
        // A drop is not followed by a leave event, so the tint has to be taken off here.
        setTint(false);
        const auto payload = peopleChartPayloadOf(e->mimeData());
        if (!payload || payload->second == nodeId_) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        // Written after the drag's own loop has ended.
        QPointer<PeopleChart> chart(chart_);
        // The frame may be deleted by a rebuild before the timer fires, so the lambda carries
        // copies and does not touch the frame.
        const QString node = nodeId_;
        const auto [person, from] = *payload;
        QTimer::singleShot(0, chart_, [chart, person, from, node] {
            if (chart) chart->movePerson(person, from, node);
        });
    }
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (!tinted_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette().color(QPalette::Highlight);
        c.setAlphaF(0.25);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(rect(), 12, 12);
    }

private:
    void setTint(bool on)
    {
        tinted_ = on;
        setProperty("tinted", on);
        update();
    }

    PeopleChart* chart_;
    QString nodeId_;
    bool tinted_ = false;
};

// A branch header that opens the branch menu on a right click.
class PeopleChartHeader : public TapArea {
public:
    explicit PeopleChartHeader(std::function<void(const QPoint&)> menu) : menu_(std::move(menu))
    {
        // An empty function means no menu: the long press is then not connected.
        if (menu_)
            connect(this, &TapArea::longPressed, this, [this] { menu_(QCursor::pos()); });
    }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (menu_) menu_(e->globalPos());
        // Accepted even without a menu, so that the event does not travel on to the widgets around
        // the header.
        e->accept();
    }

private:
    std::function<void(const QPoint&)> menu_;
};

// "Name": the trimmed text on "Save" or Enter, none when empty or cancelled.
QCoro::Task<std::optional<QString>> peopleChartAskName(QWidget* context, QString title, QString initial)
{
    // The title and the initial text are taken by value, because this coroutine outlives the call
    // that started it and references could dangle while it waits.
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("chart-name-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* col = new QVBoxLayout(dialog);
    col->addWidget(new QLabel(QStringLiteral("Name")));
    auto* field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("chart-name"));
    col->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("chart-name-cancel"));
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("chart-name-save"));
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    col->addLayout(row);
    // The dialog deletes itself on closing, together with its field. The text is therefore copied
    // into shared storage while the dialog is still there, and only that is read afterwards.
    auto typed = std::make_shared<std::optional<QString>>();
    const auto take = [dialog, field, typed] {
        const QString t = field->text().trimmed();
        // "  Crew " is stored as "Crew". A blank text stores nothing, yet the dialog still closes,
        // and the caller sees the same result as after Cancel.
        if (!t.isEmpty()) *typed = t;
        dialog->accept();
    };
    QObject::connect(save, &QPushButton::clicked, dialog, take);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, take);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    field->setFocus();
    co_await closed;
    const std::optional<QString> result = *typed;
    co_return result;
}

} // namespace

PeopleChart::PeopleChart(Repo& repo, PeopleChartOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options)), controller_(new ZoomPanController(this))
{
    setObjectName(QStringLiteral("people-chart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    // The people carry their branch and the settings record holds the tree, so these are the two
    // types whose changes can alter the boxes.
    builder_->setWatchedTypes({Person::recordType, QStringLiteral("settings")});
    layout->addWidget(builder_, 1);
}

// The query is part of the fit key, so a new one also fits the chart to the view again.
void PeopleChart::setQuery(const QString& query)
{
    if (query == query_) return;
    query_ = query;
    builder_->scheduleRebuild();
}

// Chosen skills change fading and tooltips but no box size. They are left out of the fit key, so
// the zoom and the position stay as they are.
void PeopleChart::setSkills(const QSet<QString>& skills)
{
    if (skills == skills_) return;
    skills_ = skills;
    builder_->scheduleRebuild();
}

// Points into the latest build, so the result should not be kept over a rebuild. An unknown id
// gives nullptr.
QWidget* PeopleChart::box(const QString& nodeId) const { return boxes_.value(nodeId); }

QWidget* PeopleChart::canvas() const { return view_ ? view_->child() : nullptr; }

void PeopleChart::showEverything()
{
    // Forgetting the last viewport makes the comparison in fitIfNeeded() fail, which forces a fit
    // even though nothing has changed.
    lastFitViewport_ = {};
    fitIfNeeded();
}

void PeopleChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fit runs from the event loop, once the layout has handed the new size down to the view.
    QTimer::singleShot(0, this, [this] { fitIfNeeded(); });
}

// A rebuilt view gets its size after it is built: the fit waits for it.
bool PeopleChart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && view_ && watched == view_->viewport()) QTimer::singleShot(0, this, [this] { fitIfNeeded(); });
    return QWidget::eventFilter(watched, event);
}

void PeopleChart::fitIfNeeded()
{
    if (!view_ || chartSize_.isEmpty()) return;
    const QSizeF viewport = view_->viewport()->size();
    if (viewport.isEmpty()) return;
    // Only a new viewport size or a new key moves the chart. A rebuild after, say, a changed phone
    // number leaves both alike, so the reader's own zoom and position survive it.
    if (viewport == lastFitViewport_ && fitKey_ == lastFitKey_) return;
    lastFitViewport_ = viewport;
    lastFitKey_ = fitKey_;
    const PeopleChartFit fit = peopleChartFit(viewport, chartSize_, rootCentre_);
    controller_->set(fit.offset, fit.scale);
}

namespace {

// The links from each branch's header to those of its children.
QList<std::pair<QPointF, QPointF>> peopleChartLines(const PeopleChartTree& chart, const PeopleChartLayout& layout)
{
    QList<std::pair<QPointF, QPointF>> lines;
    for (const PeopleChartBox& b : layout.boxes())
        for (const ChartNode& child : chart.childrenOf(b.node.id)) {
            if (!layout.boxes().contains(child.id)) continue;
            const PeopleChartBox& c = layout.boxes()[child.id];
            // The line leaves the parent on the side where the child lies and meets the child on
            // its near side. With the root at x = 475 and a child on the right at 775 it runs from
            // 590 to 660. The 22 is half of the header's fixed height of 44, so both ends sit at
            // the middle of a header.
            lines.append({QPointF(b.centre.x() + c.side * 115, b.topLeft().y() + 22),
                          QPointF(c.centre.x() - c.side * 115, c.topLeft().y() + 22)});
        }
    return lines;
}

} // namespace

// What every branch box is built from, read once before building.
struct PeopleChart::BoxFacts {
    // Decides about dropping, dragging, the branch menu and the fading by skills; tapping a person
    // works without it.
    bool manager = false;
    // Left empty while no skill is chosen, since the tiles then do not use it.
    SkillTree tree;
    QString today;
};

QWidget* PeopleChart::build()
{
    // The old boxes belong to the previous page, so their pointers are dropped before new ones are
    // entered.
    boxes_.clear();
    const PeopleChartTree chart = PeopleChartLookups::peopleChart(repo_);
    const QHash<QString, QList<Person>> groups = peopleChartGroups(repo_, chart, query_);
    // The groups must be ready first, because the number of people sets the height of a box. The
    // lambda's reference to them is used only inside the layout's constructor.
    const PeopleChartLayout layout(chart, [&groups](const QString& id) { return groups.value(id); });
    const std::optional<Person> viewer = repo_.signedInPerson();
    BoxFacts f;
    f.manager = PeopleRules::canChangeOfficeFields(viewer);
    f.tree = skills_.isEmpty() ? SkillTree() : SkillLookups::skillTree(repo_);
    f.today = options_.today ? options_.today() : todayIso();
    const QString rootId = chart.root().id;

    auto* canvas = new PeopleChartCanvas(peopleChartLines(chart, layout));
    canvas->setObjectName(QStringLiteral("people-chart-canvas"));
    canvas->setFixedSize(layout.size().toSize());
    for (const PeopleChartBox& b : layout.boxes()) boxes_.insert(b.node.id, chartBox(canvas, b, f));

    chartSize_ = layout.size();
    rootCentre_ = layout.boxes().value(rootId).centre;
    // Made of the number of branches, the query and the chart's size. fitIfNeeded() compares it
    // with the key of the last fit.
    fitKey_ = QString::number(chart.nodes().size()) + u'|' + query_ + u'|' + QString::number(chartSize_.width()) + u'x' +
              QString::number(chartSize_.height());
    return chartPage(canvas, f.manager);
}

// A branch on the canvas: its header, then its people.
QWidget* PeopleChart::chartBox(QWidget* canvas, const PeopleChartBox& b, const BoxFacts& f)
{
    auto* frame = new PeopleChartBranch(this, b.node.id, f.manager);
    frame->setObjectName(QStringLiteral("chart-box-") + b.node.id);
    frame->setParent(canvas);
    // Position and size are fixed by the layout; the widgets inside have to fit. The header of 44,
    // the spacing of 8 and rows of 40 come to 6 less than boxHeight() allows, and the stretch at
    // the end takes up that rest.
    frame->setGeometry(QRectF(b.topLeft(), QSizeF(PeopleChartLayout::boxWidth, b.height)).toRect());
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(chartBoxHeader(b, f.manager));
    if (!b.people.isEmpty()) {
        col->addSpacing(8);
        col->addWidget(chartPeople(b, f));
    }
    col->addStretch(1);
    return frame;
}

// The branch's icon (the company's mark on the head), name and head count; managers open its
// menu from it.
QWidget* PeopleChart::chartBoxHeader(const PeopleChartBox& b, bool manager)
{
    std::function<void(const QPoint&)> menu;
    if (manager) {
        // The pointer is guarded because the header holds this function and may call it later; the
        // id is a copy, as the box facts live only as long as the build.
        QPointer<PeopleChart> self(this);
        const QString id = b.node.id;
        menu = [self, id](const QPoint& at) {
            if (self) self->openBranchMenu(id, at);
        };
    }
    auto* header = new PeopleChartHeader(menu);
    header->setObjectName(QStringLiteral("chart-header-") + b.node.id);
    header->setFixedHeight(44);
    // A custom widget paints the background from its style sheet only with this attribute set.
    header->setAttribute(Qt::WA_StyledBackground);
    const bool isRoot = b.depth == 0;
    const ScreenColours& colours = ScreenColours::now();
    const QString fill = isRoot ? QStringLiteral("palette(highlight)")
                         : b.depth == 1 ? cssColour(withOpacity(colours.firstBranch, 0.35))
                                        : cssColour(withOpacity(colours.neutral, 0.18));
    // The selector names this one header, so the fill and the border do not spread to the labels
    // inside it.
    header->setStyleSheet(QStringLiteral("#chart-header-%1 { background: %2; border-radius: 12px; %3 }")
                              .arg(b.node.id, fill, isRoot ? QString() : QStringLiteral("border: 1.2px solid palette(highlight);")));
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(10, 0, 10, 0);
    hrow->setSpacing(8);
    auto* icon = new QLabel;
    if (isRoot) {
        // If the mark cannot be had, a plain icon stands in for it.
        const QPixmap& mark = BrandImage::mark();
        icon->setPixmap(mark.isNull() ? materialIconPixmap(QStringLiteral("business"), 24, colours.onFill)
                                      : mark.scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        icon->setPixmap(materialIconPixmap(peopleChartIcon(b.node.icon), 20, palette().color(QPalette::Highlight)));
    }
    hrow->addWidget(icon);
    auto* name = new QLabel(b.node.name);
    name->setObjectName(QStringLiteral("chart-name-") + b.node.id);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    if (isRoot) name->setStyleSheet(QStringLiteral("color: palette(highlighted-text);"));
    hrow->addWidget(name, 1);
    if (!b.people.isEmpty()) {
        auto* pill = new QLabel(QString::number(b.people.size()));
        pill->setObjectName(QStringLiteral("chart-count-") + b.node.id);
        // On the company's head, filled with the primary colour, the count takes the name's colour.
        pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 0 6px; %2")
                                .arg(cssColour(withOpacity(colours.neutral, 0.25)),
                                     isRoot ? QStringLiteral("color: palette(highlighted-text);") : QString()));
        hrow->addWidget(pill);
    }
    return header;
}

// The branch's people: a row each for up to six, else their avatars flowing.
QWidget* PeopleChart::chartPeople(const PeopleChartBox& b, const BoxFacts& f)
{
    auto* people = new QWidget;
    QLayout* peopleLayout = nullptr;
    // The same limit as in boxHeight(). Changing one without the other would leave people cut off
    // or a box half empty.
    const bool rows = b.people.size() <= 6;
    if (rows) {
        auto* v = new QVBoxLayout(people);
        v->setContentsMargins(4, 0, 4, 0);
        v->setSpacing(0);
        peopleLayout = v;
    } else {
        peopleLayout = new FlowLayout(people, 4, 4);
        peopleLayout->setContentsMargins(4, 0, 4, 0);
    }
    for (const Person& p : b.people) peopleLayout->addWidget(chartPersonTile(b, p, rows, f));
    return people;
}

// A person of a branch, faded for a manager when they hold none of the chosen skills.
QWidget* PeopleChart::chartPersonTile(const PeopleChartBox& b, const Person& p, bool rows, const BoxFacts& f)
{
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("chart-person-") + p.id());
    tile->setProperty("personName", p.fullName());
    if (rows) {
        tile->setFixedHeight(40);
        auto* r = new QHBoxLayout(tile);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(8);
        r->addWidget(PersonAvatar::withRadius(repo_, &p.record(), 16));
        auto* label = new QLabel(p.fullName());
        r->addWidget(label, 1);
    } else {
        auto* r = new QHBoxLayout(tile);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(PersonAvatar::withRadius(repo_, &p.record(), 20));
        // An avatar alone shows no name, so the tooltip carries it.
        tile->setToolTip(p.fullName());
    }
    // Only managers see who holds the chosen skills. One skill held is enough to stay unfaded, and
    // the tooltip then tells how many of the chosen ones are held; with none the cover is laid
    // over the finished tile.
    if (!skills_.isEmpty() && f.manager) {
        const int held = PeopleSkills::skillsHeld(f.tree, p, skills_, f.today);
        if (held > 0) tile->setToolTip(PeopleSkills::skillsNote(held, int(skills_.size())));
        else {
            tile->setProperty("faded", true);
            new PeopleChartFade(tile);
        }
    }
    // The person belongs to the layout of the running build, which is gone by the time of a tap,
    // so the id is copied.
    const QString personId = p.id();
    connect(tile, &TapArea::tapped, this, [this, personId] {
        if (options_.openPerson) options_.openPerson(personId);
    });
    if (f.manager) wirePersonDrag(tile, personId, b.node.id);
    return tile;
}

// Press and hold drags the person to another branch, the tile dimmed while it moves.
void PeopleChart::wirePersonDrag(TapArea* tile, const QString& personId, const QString& from)
{
    QPointer<TapArea> source(tile);
    Repo& repo = repo_;
    connect(tile, &TapArea::longPressed, this, [source, personId, from, &repo] {
        if (!source) return;
        auto* drag = new QDrag(source);
        drag->setMimeData(peopleChartPayload(personId, from));
        // Without a record the drag still starts, only without a picture. The avatar is a
        // temporary widget that is grabbed and then dropped.
        if (const SyncRecord* record = repo.get(personId)) {
            PersonAvatar avatar(repo, record, 44);
            drag->setPixmap(avatar.grab());
        }
        source->setProperty("moving", true);
        source->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(withOpacity(ScreenColours::now().neutral, 0.35))));
        // Runs its own event loop until the person is let go. A rebuild in that time can delete
        // the tile, so the pointer is tested again before the look is restored.
        drag->exec(Qt::MoveAction);
        if (source) {
            source->setProperty("moving", false);
            source->setStyleSheet(QString());
        }
    });
}

// The zoomable view of the canvas over a line of hints and the fit button.
QWidget* PeopleChart::chartPage(QWidget* canvas, bool manager)
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    QPointer<PeopleChart> self(this);
    auto* view = new ZoomPanView(controller_, canvas,
                                 {.minScale = 0.15, .maxScale = 4, .onDoubleTap = [self] {
                                      if (self) self->showEverything();
                                  }});
    view->setObjectName(QStringLiteral("people-chart-view"));
    view->setAccessibleName(QStringLiteral("Organisation chart"));
    view_ = view;
    // eventFilter() recognises this viewport through view_, which was set just above, and fits the
    // chart when it gets its size.
    view->viewport()->installEventFilter(this);
    view->viewport()->setCursor(Qt::OpenHandCursor);
    v->addWidget(view, 1);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(12, 2, 12, 4);
    QString hint = QStringLiteral("Drag to move · pinch or scroll to zoom · tap a person for details");
    if (manager) hint += QStringLiteral(" · ") + QStringLiteral("press and hold a person to move them · right-click a branch to change the chart");
    auto* hintLabel = new QLabel(hint);
    hintLabel->setObjectName(QStringLiteral("people-chart-hint"));
    hintLabel->setWordWrap(true);
    QFont small = hintLabel->font();
    small.setPixelSize(12);
    hintLabel->setFont(small);
    hintLabel->setProperty("muted", true);
    foot->addWidget(hintLabel, 1);
    auto* all = new QToolButton;
    all->setObjectName(QStringLiteral("people-chart-fit"));
    all->setIcon(materialIcon(QStringLiteral("fit_screen")));
    all->setToolTip(QStringLiteral("Show everything"));
    connect(all, &QToolButton::clicked, this, &PeopleChart::showEverything);
    foot->addWidget(all);
    v->addLayout(foot);
    // By then the page can have been placed and sized. If the viewport is still empty,
    // fitIfNeeded() does nothing and the later resize brings the fit.
    QTimer::singleShot(0, this, [self] {
        if (self) self->fitIfNeeded();
    });
    return page;
}

// Nothing is written if the branch is the same, the person is gone or the target no longer exists.
// The tree is read afresh, because it may have changed during the drag.
void PeopleChart::movePerson(const QString& personId, const QString& fromNode, const QString& toNode)
{
    if (fromNode == toNode) return;
    const SyncRecord* record = repo_.get(personId);
    if (!record || record->type != Person::recordType) return;
    const Person person(*record);
    const std::optional<QString> before = record->str(u"chartNode");
    const PeopleChartTree chart = PeopleChartLookups::peopleChart(repo_);
    const std::optional<ChartNode> target = chart.node(toNode);
    if (!target) return;
    // The name and the former branch are copied before the patch, since the record behind the
    // pointer may change with it.
    const QString name = person.fullName();
    repo_.patch(Person::recordType, personId, {{"chartNode", toJson(toNode)}});
    hideMessage(this);
    QPointer<Repo> repo(&repo_);
    showMessage(this, name + QStringLiteral(" moved to ") + target->name,
                {.persistent = true, .action = QStringLiteral("Undo"), .onAction = [repo, personId, before] {
                     // Someone without a branch of their own gets null back and not the name of a
                     // branch, so placeOf() decides their place again as before the move.
                     if (repo) repo->patch(Person::recordType, personId, {{"chartNode", before ? toJson(*before) : Json(nullptr)}});
                 }});
}

// Choice 0 adds a branch, 1 renames and any other value removes. Each way waits for a dialog and
// leaves nodes empty when that is cancelled.
QCoro::Task<> PeopleChart::branchChoice(int choice, QString nodeId, QString name)
{
    QPointer<PeopleChart> self(this);
    std::optional<JsonArray> nodes;
    if (choice == 0) {
        const std::optional<QString> typed = co_await peopleChartAskName(this, QStringLiteral("New branch below ") + name, QString());
        // The chart must be tested before repo_ is used, because the widget may have been deleted
        // during the wait. The tree is read only now, so changes that arrived while the dialog was
        // open are kept when the whole list is written back.
        if (typed && self) nodes = PeopleChartLookups::peopleChart(repo_).withBranch(nodeId, *typed);
    } else if (choice == 1) {
        const std::optional<QString> typed = co_await peopleChartAskName(this, QStringLiteral("Rename ") + name, name);
        if (typed && self) nodes = PeopleChartLookups::peopleChart(repo_).withName(nodeId, *typed);
    } else {
        ConfirmDeleteOptions deleteOptions{.detail = QStringLiteral("Its branches move up; its people go back to the branch of their role.")};
        const bool sure = co_await confirmDelete(
            this, QStringLiteral("the branch ") + name,
            std::move(deleteOptions));
        if (sure && self) nodes = PeopleChartLookups::peopleChart(repo_).without(nodeId);
    }
    // Nothing is written when the chart has gone meanwhile.
    if (nodes && self) repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{"peopleChart", Json(*nodes)}});
}

void PeopleChart::openBranchMenu(const QString& nodeId, const QPoint& globalPos)
{
    const PeopleChartTree shown = PeopleChartLookups::peopleChart(repo_);
    const std::optional<ChartNode> node = shown.node(nodeId);
    if (!node) return;
    // The menu belongs to the chart and not to the header, so a rebuild that replaces the boxes
    // does not take an open menu with it.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chart-branch-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool isRoot = nodeId == shown.root().id;
    QAction* add = menu->addAction(materialIcon(QStringLiteral("add")), QStringLiteral("Add a branch below"));
    // The root can only get new branches, as renaming and removing are not offered for it. The two
    // pointers are then null, hence the tests before connecting.
    QAction* rename = isRoot ? nullptr : menu->addAction(materialIcon(QStringLiteral("edit")), QStringLiteral("Rename"));
    QAction* remove = isRoot ? nullptr : menu->addAction(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove the branch"));
    const QString name = node->name;
    // The menu goes once a choice is made: each choice runs on with copies of its own.
    connect(add, &QAction::triggered, this, [this, nodeId, name] { branchChoice(0, nodeId, name); });
    if (rename) connect(rename, &QAction::triggered, this, [this, nodeId, name] { branchChoice(1, nodeId, name); });
    if (remove) connect(remove, &QAction::triggered, this, [this, nodeId, name] { branchChoice(2, nodeId, name); });
    // Returns at once, without an event loop of its own; the choice arrives later through the
    // connections above.
    menu->popup(globalPos);
}
