/*
 * Shows the charts of one aerodrome and lets the user filter them and open one. The screen keeps
 * its state in a few members (list, error, filter, selection, width class), and rebuild() makes
 * the whole content anew from them, so a handler changes a member and then calls rebuild().
 * reload() fetches the list in a coroutine, stores the result or the error and ends in the same
 * rebuild(). The content widget is replaced each time, while the chart viewer is taken out of it
 * first and is owned by hand in between.
 */
#include "ui/plates/plates_screen.h"
#include "ui/theme/display_theme.h"

#include "services/app_services.h"
#include "services/plates/plates_source.h"
#include "services/session.h"
#include "ui/plates/chart_view.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/tap_area.h"
#include "util/names.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Both the filter chips and the list sections follow this order through kindsPresent(). A kind
// left out here would get neither a chip nor a section, though its charts would still count in the
// "All" chip.
constexpr std::array platesKindOrder{ChartKind::aerodrome, ChartKind::departure, ChartKind::arrival,
                                     ChartKind::approach, ChartKind::visual, ChartKind::other};

// The switch has no default, so a compiler can warn when a new kind is not handled; the return
// after it covers a value outside the enumerators.
QString platesKindIcon(ChartKind kind)
{
    switch (kind) {
    case ChartKind::aerodrome: return QStringLiteral("local_airport");
    case ChartKind::departure: return QStringLiteral("flight_takeoff");
    case ChartKind::arrival: return QStringLiteral("flight_land");
    case ChartKind::approach: return QStringLiteral("straight");
    case ChartKind::visual: return QStringLiteral("visibility");
    case ChartKind::other: return QStringLiteral("description");
    }
    return QStringLiteral("description");
}

// Gives null while there are no services or the session has no client, which callers must check.
// Each call makes a new source, but they share the session's client and the offline cache.
std::shared_ptr<PlatesSource> platesSessionSource(QWidget* from)
{
    AppServices* services = AppScope::of(from);
    if (!services || !services->session().client()) return nullptr;
    return std::make_shared<PlatesSource>(services->session().client(), services->offlineCache());
}

} // namespace

namespace PlatesTexts {

QString title(const QString& icao, const std::optional<AirportPlates>& list)
{
    // A missing list and a list with an empty name both leave the bare code, so the title never
    // ends in two blanks.
    if (list && !list->name.isEmpty()) return icao + QStringLiteral("  ") + list->name;
    return icao;
}

QString footer(const AirportPlates& list)
{
    QString out = list.source;
    if (!list.airac.isEmpty()) out += QStringLiteral(", AIRAC ") + list.airac;
    return out + QStringLiteral(". Check NOTAMs before flight.");
}

QString shareName(const QString& icao, const PlateChart& chart)
{
    // The title comes from the server: no separator or ".." of it may reach a path.
    return safeName(icao + u' ' + chart.title) + QStringLiteral(".pdf");
}

QList<ChartKind> kindsPresent(const AirportPlates& list)
{
    QList<ChartKind> out;
    for (const ChartKind kind : platesKindOrder)
        if (!list.ofKind(kind).isEmpty()) out.append(kind);
    return out;
}

} // namespace PlatesTexts

namespace PlatesScreen {

void open(QWidget* from, const Repo& store, const QString& icao, PlatesOptions options)
{
    pushPage(from, new AirportPlatesScreen(store, icao.trimmed().toUpper(), std::move(options)));
}

} // namespace PlatesScreen

// --- Aerodrome screen ---

AirportPlatesScreen::AirportPlatesScreen(const Repo& store, QString icao, PlatesOptions options, QWidget* parent)
    : PageScaffold(icao, new QWidget, parent), store_(store), icao_(std::move(icao)), options_(std::move(options)),
      layout_(new QVBoxLayout(body()))
{
    // The base class reads icao before the member initialiser moves from it, because a base is
    // initialised first. From here on just icao_ holds the code.
    setObjectName(QStringLiteral("plates-screen"));
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* reloadButton = new QToolButton(this);
    reloadButton->setObjectName(QStringLiteral("plates-reload"));
    reloadButton->setIcon(materialIcon(QStringLiteral("refresh")));
    reloadButton->setToolTip(QStringLiteral("Reload"));
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle, so
    // the result arrives through members and the loaded() signal.
    connect(reloadButton, &QToolButton::clicked, this, [this] { reload(); });
    addAction(reloadButton);
    // With neither list nor error set yet, this shows the progress bar until the first load ends.
    rebuild();
    // The first load after the first frame.
    QTimer::singleShot(0, this, [this] { reload(); });
}

AirportPlatesScreen::~AirportPlatesScreen() = default;

std::shared_ptr<PlatesSource> AirportPlatesScreen::source()
{
    // Asked again at each use instead of being kept, so a session client that appears after the
    // screen was opened is found by the next reload.
    return options_.source ? options_.source(this) : platesSessionSource(this);
}

QCoro::Task<> AirportPlatesScreen::reload()
{
    // The page may be closed while the request is under way, and the coroutine then resumes
    // without its screen. Each path after the co_await therefore tests self before it touches a
    // member. The local plates pointer keeps the source alive across the wait.
    QPointer<AirportPlatesScreen> self(this);
    const std::shared_ptr<PlatesSource> plates = source();
    if (!plates) {
        // A list already on screen stays, without the error.
        if (!list_) error_ = QStringLiteral("Charts are streamed from the server: connect to it first.");
        // This path returns before the request and does not emit loaded(), so a listener must not
        // count on the signal after each reload().
        rebuild();
        co_return;
    }
    error_.reset();
    // With a list on screen nothing changes until the answer is in. Without one, the rebuild
    // replaces an earlier error with the progress bar.
    if (!list_) rebuild();
    try {
        const PlatesList got = co_await plates->charts(icao_);
        if (!self) co_return;
        // Both members are set together after the await, so the banner matches the list it stands
        // over. If charts() throws, neither is touched and the former list stays with its former
        // banner.
        list_ = got.plates;
        offline_ = got.offline;
    } catch (const PlatesError& e) {
        if (!self) co_return;
        const QString message = QString::fromUtf8(e.what());
        // A status above zero passes the message on as it is, so 404 shows just the text of the
        // error; with 0 the text follows "Charts not available: ".
        error_ = e.status() > 0 ? message : QStringLiteral("Charts not available: ") + message;
    } catch (const std::exception& e) {
        if (!self) co_return;
        error_ = QStringLiteral("Charts not available: ") + QString::fromUtf8(e.what());
    }
    // Reached after success and failure alike. rebuild() looks at the list before the error, so a
    // failed refresh keeps the old list on screen and the message can be read through error().
    rebuild();
    Q_EMIT loaded();
}

void AirportPlatesScreen::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    // Rebuilds just when the width crosses the limit: 899 to 900 does, 900 to 1200 does not. Other
    // resizes keep the widgets, and with them the scroll position.
    if ((width() >= wideFrom) != wide_) rebuild();
}

// Makes the content for the current state: progress bar, error, list alone, or list with a viewer
// or hint beside it. Each branch must set content_ to a new widget, since the old one is already
// due for deletion.
void AirportPlatesScreen::rebuild()
{
    wide_ = width() >= wideFrom;
    setTitle(PlatesTexts::title(icao_, list_));
    // The viewer of the selected chart outlives the rebuild.
    if (viewer_) viewer_->setParent(nullptr);
    // Deleted later, not at once: a chip or row inside this content may be the sender of the
    // signal that led here, and it must survive until its handler has returned. The viewer has to
    // be detached before this line, or it would go down with its old parent.
    if (content_) content_->deleteLater();
    if (!list_) {
        if (!error_) {
            auto* waiting = new QWidget(body());
            auto* col = new QVBoxLayout(waiting);
            auto* progress = new QProgressBar(waiting);
            progress->setObjectName(QStringLiteral("plates-loading"));
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setMaximumWidth(200);
            col->addWidget(progress, 0, Qt::AlignCenter);
            content_ = waiting;
        } else {
            content_ = new EmptyHint(QStringLiteral("description"), *error_, nullptr, body());
            content_->setObjectName(QStringLiteral("plates-error"));
        }
        layout_->addWidget(content_);
        // The viewer has no parent since the detach above, so no parent would free it; a branch
        // that does not show it must delete it itself.
        if (viewer_) viewer_->deleteLater();
        return;
    }
    if (!wide_) {
        // The selection is left in selected_, so the wide layout can open the same chart again
        // when the window grows.
        if (viewer_) viewer_->deleteLater();
        content_ = chartList();
        content_->setParent(body());
        layout_->addWidget(content_);
        return;
    }
    content_ = new QWidget(body());
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* list = chartList();
    // The list keeps its width and the right side takes the rest through its stretch of 1. With
    // content 900 wide, 360 for the list and 1 for the divider leave 539.
    list->setFixedWidth(360);
    row->addWidget(list);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    // A source is asked for just when a chart is selected; without a selection there is nothing to
    // load.
    const std::shared_ptr<PlatesSource> plates = selected_ ? source() : nullptr;
    if (viewer_ && (!selected_ || !plates || viewer_->objectName() != QStringLiteral("chart-") + selected_->id)) viewer_->deleteLater();
    if (selected_ && plates) {
        if (!viewer_) viewer_ = new ChartView(store_, icao_, list_->airac, *selected_, plates, options_);
        viewer_->setParent(content_);
        row->addWidget(viewer_, 1);
        // Changing the parent hides a widget, so a viewer carried over from the old content must
        // be shown explicitly.
        viewer_->QWidget::show();
    } else {
        // Also reached when a chart is selected but no source can be had.
        auto* hint = new EmptyHint(QStringLiteral("map"), QStringLiteral("Choose a chart."), nullptr, content_);
        hint->setObjectName(QStringLiteral("plates-choose"));
        row->addWidget(hint, 1);
    }
    layout_->addWidget(content_);
}

// One chart of the list, highlighted while it is open beside it.
QWidget* AirportPlatesScreen::chartRow(QWidget* rows, const PlateChart& chart, ChartKind kind)
{
    auto* row = new TapArea(rows);
    row->setObjectName(QStringLiteral("plates-chart-") + chart.id);
    const bool selected = selected_ && selected_->id == chart.id;
    // The background is filled from the Window role of the palette, so the lighter highlight
    // colour below shows only with this switched on.
    row->setAutoFillBackground(selected);
    if (selected) {
        QPalette p = row->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Highlight).lighter(160));
        row->setPalette(p);
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 4, 6, 4);
    line->addWidget(new IconLabel(platesKindIcon(kind), 20, {}, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(chart.title, row);
    title->setObjectName(QStringLiteral("plates-chart-title"));
    texts->addWidget(title);
    if (!chart.page.isEmpty()) texts->addWidget(new QLabel(chart.page, row));
    line->addLayout(texts, 1);
    // The handler needs a chart of its own, because the reference points into list data that a
    // reload may replace before the tap comes.
    const PlateChart copy = chart;
    connect(row, &TapArea::tapped, this, [this, copy] { choose(copy); });
    return row;
}

// The kind filter chips, scrolling sideways: all charts, then each kind present.
QWidget* AirportPlatesScreen::kindChips(QWidget* box, const AirportPlates& plates, const QList<ChartKind>& kinds)
{
    auto* chipArea = new QScrollArea(box);
    chipArea->setFrameShape(QFrame::NoFrame);
    chipArea->setWidgetResizable(true);
    chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    const auto chip = [this, chips, chipRow](const QString& name, const QString& text, const QString& tip, bool on,
                                             std::optional<ChartKind> kind) {
        auto* b = new QPushButton(text, chips);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setChecked(on);
        if (!tip.isEmpty()) b->setToolTip(tip);
        // A click on a checkable button toggles it, so clicking the active chip would uncheck it.
        // The rebuild makes new chips whose checked state comes from filter_ alone, and the active
        // one is checked again.
        connect(b, &QPushButton::clicked, this, [this, kind] {
            filter_ = kind;
            rebuild();
        });
        chipRow->addWidget(b);
    };
    chip(QStringLiteral("plates-kind-all"), QStringLiteral("All ") + QString::number(plates.charts.size()), {}, !filter_, std::nullopt);
    // An empty filter equals no kind in this comparison, so "All" is then the one checked chip.
    // The number on a chip counts the charts of its kind, whatever the filter is.
    for (const ChartKind kind : kinds)
        chip(QStringLiteral("plates-kind-") + key(kind), shortLabel(kind) + u' ' + QString::number(plates.ofKind(kind).size()), label(kind),
             filter_ == kind, kind);
    chipRow->addStretch(1);
    chipArea->setWidget(chips);
    // The vertical scroll bar is off, so a strip lower than its chips would cut them. The height
    // is taken after the last chip is added, when the size hint covers them all.
    chipArea->setFixedHeight(chips->sizeHint().height() + 14);
    return chipArea;
}

// The server could not be reached: the list shown is the one kept on this device.
QWidget* AirportPlatesScreen::offlineBanner(QWidget* box)
{
    auto* banner = new QFrame(box);
    banner->setObjectName(QStringLiteral("plates-offline"));
    // The colours are read when the banner is built and stay as they are until the next rebuild.
    const ScreenColours& colours = ScreenColours::now();
    // The background is tied to the object name because a QLabel is a QFrame too, and a rule for
    // QFrame would also paint the labels inside.
    banner->setStyleSheet(QStringLiteral("#plates-offline { background: %1; border-radius: 8px; } QLabel { color: %2; }")
                              .arg(cssColour(colours.plateBanner), cssColour(colours.onPlateBanner)));
    auto* line = new QHBoxLayout(banner);
    line->addWidget(new IconLabel(QStringLiteral("cloud_off"), 20, colours.onPlateBanner, banner), 0, Qt::AlignTop);
    auto* text = new QLabel(
        QStringLiteral("Server not reachable: the list kept on this device. Charts open only if they were opened before."), banner);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return banner;
}

QWidget* AirportPlatesScreen::chartList()
{
    // Made without a parent: the caller must place it, by setParent() in the narrow layout or by
    // adding it to the row in the wide one.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("plates-list"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(8, 8, 8, 8);
    if (offline_) col->addWidget(offlineBanner(box));
    // Needs a list: rebuild() calls this only past its check that list_ is set.
    const AirportPlates& plates = *list_;
    const QList<ChartKind> kinds = PlatesTexts::kindsPresent(plates);
    col->addWidget(kindChips(box, plates, kinds));

    if (plates.charts.isEmpty()) {
        col->addWidget(new EmptyHint(QStringLiteral("description"), QStringLiteral("The AIP lists no charts for this aerodrome."), nullptr, box), 1);
    } else {
        QScrollArea* scroll = makeScrollArea(box);
        auto* rows = new QWidget;
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (const ChartKind kind : kinds) {
            if (filter_ && *filter_ != kind) continue;
            // Section headers appear in the unfiltered list alone; with a filter, the checked chip
            // already names the kind.
            if (!filter_) {
                auto* header = new QLabel(label(kind).toUpper(), rows);
                header->setObjectName(QStringLiteral("plates-section"));
                header->setStyleSheet(QStringLiteral("font-weight: 700; letter-spacing: 1.2px; padding-top: 8px;"));
                list->addWidget(header);
            }
            for (const PlateChart& chart : plates.ofKind(kind)) list->addWidget(chartRow(rows, chart, kind));
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading its
        // rows.
        list->addStretch(1);
        setScrollContent(scroll, rows);
        col->addWidget(scroll, 1);
    }
    auto* footer = new QLabel(PlatesTexts::footer(plates), box);
    footer->setObjectName(QStringLiteral("plates-footer"));
    footer->setWordWrap(true);
    QFont small = footer->font();
    small = scaledFont(small, 0.85);
    footer->setFont(small);
    col->addWidget(footer);
    return box;
}

void AirportPlatesScreen::choose(const PlateChart& chart)
{
    if (wide_) {
        // Set in the wide layout only. A chart opened as a page of its own leaves selected_ as it
        // was, so it is not highlighted in the list and does not appear beside it when the window
        // is widened.
        selected_ = chart;
        rebuild();
        return;
    }
    const std::shared_ptr<PlatesSource> plates = source();
    // Without a source or a list the tap does nothing.
    if (!plates || !list_) return;
    auto* viewer = new ChartView(store_, icao_, list_->airac, chart, plates, options_);
    pushPage(this, new PageScaffold(icao_ + QStringLiteral("  ") + chart.title, viewer));
}
