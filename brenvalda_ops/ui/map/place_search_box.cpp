/*
 * A search field for places with a hit list, a list of recent picks and a panel for entering
 * coordinates. Typing reaches changed(), which shows a coordinate hit at once or starts the
 * debounce timer that leads to search(); Enter goes through submit() and skips the wait. Rows, the
 * panel and typed coordinates all end in pick(), which tells the owner and then records the
 * choice. The methods change the shared state (hits, recent entries, the busy and panel flags) and
 * then call rebuild(), which makes the lists anew from it. Work that finishes late checks a
 * counter and a life token before it touches the box.
 */
#include "ui/map/place_search_box.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"

#include "ui/map/coordinate_fields.h"

#include "services/app_services.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/store_state.h"
#include "services/session.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_keys.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the factory for the coordinate panel, one per store. It makes CoordinateFields unless
// another function is assigned through coordinatePanel(), which returns a reference for that
// purpose.
struct PlaceSearchCoordinatePanel {
    PlaceSearchBox::CoordinatePanel make = [](std::function<void(const GeoPoint&, const QString&)> report) -> QWidget* {
        return new CoordinateFields(std::move(report));
    };
};

// The small turning ring shown while a search runs.
class PlaceSearchRing : public QWidget {
public:
    PlaceSearchRing()
    {
        setFixedSize(16, 16);
        turn_.setInterval(40);
        connect(&turn_, &QTimer::timeout, this, [this] {
            // Steps of 24 degrees every 40 ms make a full turn in 15 steps, or 0.6 seconds.
            angle_ = (angle_ + 24) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the ring is visible, so an idle box causes no repaints.
    void showEvent(QShowEvent*) override { turn_.start(); }
    void hideEvent(QHideEvent*) override { turn_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree and anticlockwise, so the negated start
        // makes the ring turn clockwise. The arc spans three quarters of the circle.
        p.drawArc(QRectF(2, 2, 12, 12), -angle_ * 16, 270 * 16);
    }

private:
    QTimer turn_;
    int angle_ = 0;
};

QString placeSearchBoxIcon(const QString& kind)
{
    // The kinds are compared as exact text, and the same words are kept in the history. Any other
    // kind gets the flight icon.
    if (kind == u"Base") return QStringLiteral("location_city");
    if (kind == u"Landing site") return QStringLiteral("place");
    if (kind == u"Place") return QStringLiteral("map");
    if (kind == u"Coordinates") return QStringLiteral("pin_drop");
    return QStringLiteral("flight");
}

// A row of the lists: icon, name and below it the description, each on one line.
QPushButton* placeSearchBoxRow(const QString& key, const QString& icon, const QString& name, const QString& description)
{
    auto* row = new QPushButton;
    row->setObjectName(key);
    row->setAccessibleName(name);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // A click must not take the focus from the field: the recent list is shown only while the
    // field has it (unless an option says otherwise), so the row could be removed between press
    // and release.
    row->setFocusPolicy(Qt::NoFocus);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 4, 4, 4);
    h->setSpacing(10);
    auto* i = new IconLabel(icon, 20);
    // The icon and the labels let the mouse through, so a press on them reaches the button
    // underneath.
    i->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(i);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    for (const auto& [text, muted] : {std::pair{name, false}, std::pair{description, true}}) {
        auto* l = new QLabel;
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setObjectName(muted ? QStringLiteral("place-row-description") : QStringLiteral("place-row-name"));
        QFont f = l->font();
        if (!muted) f.setBold(true);
        else f = scaledFont(f, 0.9);
        l->setFont(f);
        if (muted) l->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        // Cut at 300 px to stay on one line; the tooltip carries the whole text.
        l->setText(QFontMetrics(f).elidedText(text, Qt::ElideRight, 300));
        l->setToolTip(text);
        texts->addWidget(l);
    }
    h->addLayout(texts, 1);
    // A push button takes its size from its own text and icon and not from a layout placed in it,
    // so without this the two lines would be squeezed.
    row->setMinimumHeight(h->sizeHint().height());
    return row;
}

// A list that scrolls past 320 px.
QScrollArea* placeSearchBoxScroll(QWidget* content, const QString& key)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMaximumHeight(320);
    // Content of 200 px gets an area of 200, content of 500 one of 320 that scrolls. Without a
    // minimum the layout could press the area smaller than its rows.
    scroll->setMinimumHeight(std::min(320, content->sizeHint().height()));
    return scroll;
}

} // namespace

PlaceSearchBox::CoordinatePanel& PlaceSearchBox::coordinatePanel(const Repo& store)
{
    return StoreState::of<PlaceSearchCoordinatePanel>(store).make;
}

PlaceSearchBox::PlaceSearchBox(Repo& store, PlaceSearchBoxOptions options, QWidget* parent)
    : QFrame(parent), store_(store), options_(std::move(options))
{
    setObjectName(QStringLiteral("place-search"));
    setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("place-search-field"));
    field_->setPlaceholderText(options_.hint);
    markSearchField(field_);
    field_->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    field_->installEventFilter(this);
    row->addWidget(field_, 1);
    ring_ = new PlaceSearchRing;
    ring_->setObjectName(QStringLiteral("place-search-busy"));
    row->addWidget(ring_);
    clear_ = new QToolButton;
    clear_->setObjectName(QStringLiteral("place-search-clear"));
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setIcon(materialIcon(QStringLiteral("close")));
    clear_->setAutoRaise(true);
    row->addWidget(clear_);
    coords_ = new QToolButton;
    coords_->setObjectName(QStringLiteral("place-search-coords"));
    coords_->setToolTip(QStringLiteral("Enter coordinates"));
    coords_->setAutoRaise(true);
    row->addWidget(coords_);
    v->addLayout(row);

    lists_ = new QWidget;
    listLayout_ = new QVBoxLayout(lists_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(2);
    v->addWidget(lists_);

    // textEdited fires only for the user's typing. The setText() in pick() and the clear() in
    // clear() therefore start no new search.
    connect(field_, &QLineEdit::textEdited, this, &PlaceSearchBox::changed);
    connect(field_, &QLineEdit::returnPressed, this, &PlaceSearchBox::submit);
    connect(clear_, &QToolButton::clicked, this, &PlaceSearchBox::clear);
    connect(coords_, &QToolButton::clicked, this, &PlaceSearchBox::toggleCoordinates);

    // Loaded before the first rebuild, which already decides whether to show the list.
    recent_ = SearchHistory::load(store_, nowMillis());
    rebuild();
}

PlaceSearchBox::~PlaceSearchBox()
{
    // Marks the box as gone before its members are destroyed, so a search still waiting or a late
    // report from the panel finds a dead token and stops.
    life_.end();
    if (debounce_) debounce_->stop();
}

const ServiceClock& PlaceSearchBox::clock() const
{
    // A clock from the options wins, then that of the application's services, then the system
    // clock.
    if (options_.clock) return *options_.clock;
    if (AppServices* services = AppScope::of(this)) return services->clock();
    return ServiceClock::system();
}

std::int64_t PlaceSearchBox::nowMillis() const { return clock().nowMillis(); }

ServiceTimer& PlaceSearchBox::debounce()
{
    // Made on first use and kept from then on, so it belongs to the clock that was found at that
    // moment. It searches for the text in the field when it fires.
    if (!debounce_) {
        debounce_ = clock().makeTimer();
        connect(debounce_.get(), &ServiceTimer::timeout, this, [this] { search(field_->text()); });
    }
    return *debounce_;
}

bool PlaceSearchBox::searchPending() const { return debounce_ && debounce_->isActive(); }

PlaceFeed PlaceSearchBox::currentFeed() const
{
    if (options_.feed) return options_.feed();
    AppServices* services = AppScope::of(this);
    // Without application services the search gets an empty feed.
    return services ? placeFeedOf(services->session().client()) : PlaceFeed{};
}

bool PlaceSearchBox::recentShown() const
{
    // Recent entries give way as soon as there is text or the coordinate panel opens. Without the
    // option they also need the focus in the field.
    return field_->text().isEmpty() && !recent_.isEmpty() && !coordinatesOpen_ &&
           (field_->hasFocus() || options_.recentWithoutFocus);
}

void PlaceSearchBox::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Takes the focus on the first showing only; when the box is hidden and shown again, the focus
    // stays where it is.
    if (options_.autofocus && !focusedOnce_) {
        focusedOnce_ = true;
        field_->setFocus(Qt::OtherFocusReason);
    }
}

bool PlaceSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the lists are remade after the focus change has been handled and not in the
    // middle of it. The event itself goes on to the field.
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    return QFrame::eventFilter(watched, event);
}

void PlaceSearchBox::changed(const QString& text)
{
    // Stops the search waiting for the previous text; only the newest text may start one.
    if (debounce_) debounce_->stop();
    if (const std::optional<PlaceHit> hit = coordinateHitOf(text)) {
        // A search still running will not show its answer.
        ++counter_;
        hits_ = {*hit};
        busy_ = false;
        rebuild();
        return;
    }
    // Updates the clear button and the recent list at once. The earlier hits stay in view until
    // the next answer replaces them.
    rebuild();
    debounce().start(debounceMillis);
}

void PlaceSearchBox::submit()
{
    if (debounce_) debounce_->stop();
    const QString text = field_->text();
    // Enter on coordinates picks them directly; other text is searched without waiting for the
    // timer.
    if (const std::optional<PlaceHit> hit = coordinateHitOf(text)) {
        pick(*hit, text);
        return;
    }
    search(text);
}

// The text is taken by value because the coroutine goes on after the caller has returned.
QCoro::Task<> PlaceSearchBox::search(QString text)
{
    // Each search takes a new number. If search 4 is still waiting when search 5 starts, the
    // answer to 4 finds the counter at 5 and is dropped, and the ring keeps turning until 5 is
    // done.
    const int mine = ++counter_;
    busy_ = true;
    rebuild();
    const LifeGuard::Token alive = life_.token();
    const MapAeroData* aero = options_.aero ? options_.aero() : nullptr;
    const std::optional<GeoPoint> near = options_.nearPoint ? options_.nearPoint() : std::nullopt;
    // Received in a local first, since the box may have been destroyed during the wait and hits_
    // with it.
    QList<PlaceHit> found = co_await searchPlaces(text, aero, currentFeed(), near, store_);
    // The token has to be tested before the counter, because the counter is a member of a box that
    // may be gone.
    if (!*alive || mine != counter_) co_return;
    hits_ = std::move(found);
    busy_ = false;
    rebuild();
}

void PlaceSearchBox::clear()
{
    if (debounce_) debounce_->stop();
    field_->clear();
    hits_.clear();
    rebuild();
}

void PlaceSearchBox::toggleCoordinates()
{
    coordinatesOpen_ = !coordinatesOpen_;
    rebuild();
}

// The hit must not refer into hits_, which is emptied first. The callers pass a local value or the
// copy held by a row.
void PlaceSearchBox::pick(const PlaceHit& hit, const QString& query)
{
    hits_.clear();
    coordinatesOpen_ = false;
    field_->setText(hit.name);
    // Takes the focus from any child that has it, such as a field in the coordinate panel, before
    // that panel is removed.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    field_->clearFocus();
    const LifeGuard::Token alive = life_.token();
    if (options_.onPick) options_.onPick(hit);
    // The owner may close and delete the box in its callback, so no member is touched after it
    // without this check. In that case the pick is not recorded.
    if (!*alive) return;
    SearchEntry entry;
    // With no query the field's text is used, which by now is the name of the hit.
    entry.query = query.isEmpty() ? field_->text() : query;
    entry.name = hit.name;
    entry.description = hit.display;
    entry.kind = hit.kind;
    entry.point = hit.point;
    entry.at = QDateTime::fromMSecsSinceEpoch(nowMillis(), Qt::UTC);
    recent_ = SearchHistory::add(store_, entry, nowMillis());
    rebuild();
}

void PlaceSearchBox::rebuild()
{
    const bool hasText = !field_->text().isEmpty();
    ring_->setVisible(busy_);
    clear_->setVisible(hasText && !busy_);
    coords_->setIcon(materialIcon(QStringLiteral("edit_location_alt"), coordinatesOpen_ ? MapLook::current().amber : QColor()));
    syncCoordinatePanel();
    // takeAt() hands the item over, so it is deleted here. The widget is deleted later because
    // this can run inside the click of a button in that very list.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (recentShown()) addRecentList();
    if (!hits_.isEmpty()) addHitList();
    lists_->setVisible(listLayout_->count() > 0);
    updateGeometry();
    // Floating over a map, the box grows downwards with its lists.
    QMetaObject::invokeMethod(this, [this, alive = life_.token()] {
        // A parent with a layout sizes the box itself, and a width of 0 means that it has no size
        // to keep yet.
        if (*alive && parentWidget() && !parentWidget()->layout() && width() > 0) resize(width(), sizeHint().height());
    }, Qt::QueuedConnection);
}

void PlaceSearchBox::syncCoordinatePanel()
{
    // The coordinate panel keeps its fields while it stays open.
    const CoordinatePanel& make = coordinatePanel(store_);
    // An empty factory leaves the panel out even while the flag says open.
    if (coordinatesOpen_ && !coordPanel_ && make) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("place-search-coordinate-panel"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Up and down only: sideways its "Go to it" buttons would leave the box.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setMaximumHeight(420);
        const LifeGuard::Token alive = life_.token();
        // The pick is queued because it closes the panel, which would otherwise happen while the
        // panel is still inside its own report.
        scroll->setWidget(make([this, alive](const GeoPoint& point, const QString& via) {
            if (!*alive) return;
            QMetaObject::invokeMethod(this, [this, point, via] { pick(coordinatePlaceHit(point, via), field_->text()); },
                                      Qt::QueuedConnection);
        }));
        // Index 0 is the row with the field, so the panel goes between it and the lists.
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, scroll);
        coordPanel_ = scroll;
    } else if (!coordinatesOpen_ && coordPanel_) {
        coordPanel_->deleteLater();
        // Cleared at once, so opening again makes a new panel instead of using the one about to be
        // deleted.
        coordPanel_ = nullptr;
    }
}

void PlaceSearchBox::addRecentList()
{
    listLayout_->addWidget(recentHeader());
    auto* rows = new QWidget;
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    for (qsizetype i = 0; i < recent_.size(); ++i) {
        // A copy for the two callbacks, since removing an entry replaces the whole list.
        const SearchEntry e = recent_[i];
        QPushButton* row = placeSearchBoxRow(QStringLiteral("place-history-%1").arg(i), QStringLiteral("history"), e.name, e.description);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("place-history-remove-%1").arg(i));
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setIcon(materialIcon(QStringLiteral("close")));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        // The button lies inside the row but takes its own clicks, so removing an entry does not
        // pick it as well.
        static_cast<QHBoxLayout*>(row->layout())->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, e] {
            recent_ = SearchHistory::remove(store_, e, nowMillis());
            rebuild();
        });
        connect(row, &QPushButton::clicked, this, [this, e] {
            // Rebuilds a hit from the stored entry and passes the old query on, so the entry is
            // recorded again under the words first typed.
            pick(PlaceHit{e.name, e.description, e.kind, e.point, {}, {}, {}}, e.query);
        });
        rv->addWidget(row);
    }
    listLayout_->addWidget(placeSearchBoxScroll(rows, QStringLiteral("place-history-list")));
}

QWidget* PlaceSearchBox::recentHeader()
{
    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("place-history"));
    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(8, 2, 2, 0);
    auto* title = new QLabel(QStringLiteral("RECENT \u00b7 kept for 7 days"));
    QFont f = title->font();
    f = scaledFont(f, 0.8);
    f.setBold(true);
    title->setFont(f);
    h->addWidget(title);
    h->addStretch();
    auto* clearAll = new QPushButton(QStringLiteral("Clear all"));
    clearAll->setObjectName(QStringLiteral("place-history-clear"));
    clearAll->setFlat(true);
    clearAll->setFocusPolicy(Qt::NoFocus);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        SearchHistory::clear(store_);
        // The list held here is emptied along with the stored one, or the rebuild would show the
        // entries again.
        recent_.clear();
        rebuild();
    });
    h->addWidget(clearAll);
    return head;
}

void PlaceSearchBox::addHitList()
{
    auto* rows = new QWidget;
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    bool fromGeocoder = false;
    for (qsizetype i = 0; i < hits_.size(); ++i) {
        const PlaceHit hit = hits_[i];
        // One hit of the kind "Place" is enough to require the credit line below the list; bases,
        // landing sites and coordinates alone don't bring it up.
        fromGeocoder = fromGeocoder || hit.kind == u"Place";
        QPushButton* row = placeSearchBoxRow(QStringLiteral("place-hit-%1").arg(i), placeSearchBoxIcon(hit.kind), hit.name, hit.display);
        connect(row, &QPushButton::clicked, this, [this, hit] { pick(hit, field_->text()); });
        rv->addWidget(row);
    }
    listLayout_->addWidget(placeSearchBoxScroll(rows, QStringLiteral("place-hit-list")));
    if (!fromGeocoder) return;
    auto* credit = new QLabel(QStringLiteral("Places: \u00a9 OpenStreetMap contributors"));
    credit->setObjectName(QStringLiteral("place-search-attribution"));
    QFont f = credit->font();
    f.setPointSizeF(9);
    credit->setFont(f);
    listLayout_->addWidget(credit);
}
