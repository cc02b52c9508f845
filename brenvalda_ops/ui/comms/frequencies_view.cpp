/*
 * Shows radio frequencies in three groups: those near a point, the company's own and the fixed
 * emergency one, and lets those with the right edit the company's. RepoBuilder calls build for the
 * whole body, so what must outlast a rebuild (aerodrome data, position, busy and editing flags)
 * sits in the view's members. The aerodrome file is asked for once, on the first show, and the
 * position on request; both coroutines store their result and then schedule a rebuild. Edits go to
 * the store as patches. The loader and the locator come from hooks held with the store.
 */
#include "ui/comms/frequencies_view.h"

#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "planning/frequencies.h"
#include "services/app_services.h"
#include "services/offline_cache.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/session.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/owned_coroutine.h"

#include <QClipboard>
#include <QDebug>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Blank parts are left out together with their separator: "Ops" and "winter" give "Ops · winter",
// "Ops" and spaces give "Ops". Two blanks give an empty string, which the callers take as no
// detail line.
QString joinedDetail(const QString& callsign, const QString& note)
{
    QStringList parts;
    if (!callsign.trimmed().isEmpty()) parts << callsign.trimmed();
    if (!note.trimmed().isEmpty()) parts << note.trimmed();
    return parts.join(QStringLiteral(" · "));
}

// A frequency line; a long press (or the context menu) copies the figure.
class FrequencyRowWidget : public TapArea {
public:
    FrequencyRowWidget(const QString& title, const QString& detail, const QString& figure, const QColor& colour, bool large)
        : figure_(figure)
    {
        // The name carries the figure, not a record id, so two rows with the same figure share a
        // name.
        setObjectName(QStringLiteral("frequency-row-") + figure);
        setTappable(false);
        setHighlight(false);
        connect(this, &TapArea::longPressed, this, &FrequencyRowWidget::copy);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        auto* texts = new QVBoxLayout;
        auto* t = new QLabel(title, this);
        QFont f = t->font();
        f.setBold(true);
        f.setPixelSize(large ? 20 : 16);
        t->setFont(f);
        texts->addWidget(t);
        if (!detail.isEmpty()) {
            auto* d = new QLabel(detail, this);
            // A sheet set on the label itself wins over the QLabel rule of the surrounding panel,
            // so the detail keeps this colour; the figure below relies on the same.
            d->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().nothingHeld)));
            texts->addWidget(d);
        }
        row->addLayout(texts, 1);
        auto* fig = new QLabel(figure, this);
        QFont ff = fig->font();
        ff.setBold(true);
        ff.setPixelSize(large ? 36 : 28);
        ff.setStyleHint(QFont::Monospace);
        fig->setFont(ff);
        fig->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        row->addWidget(fig);
    }

protected:
    void contextMenuEvent(QContextMenuEvent*) override { copy(); }

private:
    void copy()
    {
        QGuiApplication::clipboard()->setText(figure_);
        showMessage(this, QStringLiteral("Copied ") + figure_);
    }
    QString figure_;
};

// Returns a panel without a parent; the caller has to put it into a layout, which then gives it an
// owner. Its own layout is a QVBoxLayout without spacing, so rows and rules follow each other
// directly.
QFrame* glowingPanel(const QColor& colour)
{
    auto* panel = new QFrame;
    QColor border = colour;
    border.setAlphaF(0.6f);
    // The panel is dark in every look: its texts are light in every look too.
    const ScreenColours& colours = ScreenColours::now();
    panel->setStyleSheet(QStringLiteral("QFrame#glow { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                        " QFrame#glow QLabel { color: %3; background: transparent; }")
                             .arg(cssColour(colours.freqPanel), border.name(QColor::HexArgb), cssColour(colours.onPanel)));
    // The style rules above select on this name. Renaming a panel would lose its background,
    // border and light texts, so callers mark panels with properties instead.
    panel->setObjectName(QStringLiteral("glow"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(0);
    return panel;
}

QFrame* freqRule()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(withOpacity(ScreenColours::now().freqCyan, 60 / 255.0))));
    return line;
}

// Builds a heading with an optional control at its right edge. action may be null; otherwise the
// box's layout takes it in and the box becomes its parent.
QWidget* freqSection(const QString& icon, const QString& title, const QString& subtitle, const QColor& colour, QWidget* action)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 12, 4, 4);
    row->addWidget(new IconLabel(icon, 22, colour, box));
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title, box);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    texts->addWidget(t);
    auto* s = new QLabel(subtitle, box);
    s->setObjectName(QStringLiteral("section-subtitle"));
    s->setProperty("muted", true);
    texts->addWidget(s);
    // The stretch gives the texts all spare width, which pushes the action to the right.
    row->addLayout(texts, 1);
    if (action) row->addWidget(action);
    return box;
}

QLabel* freqNote(const QString& text, const QString& name)
{
    auto* note = new QLabel(text);
    note->setObjectName(name);
    note->setWordWrap(true);
    note->setProperty("muted", true);
    note->setStyleSheet(QStringLiteral("font-size: 12px;"));
    return note;
}

// Fetches the aerodrome file through the offline cache. Without a client a stored copy is returned
// unchecked, and with neither the task fails with an exception, which loadAero catches. context is
// used only before the co_await, so this function does not touch the widget after waiting.
QCoro::Task<QByteArray> loadAeroFromCache(QWidget* context)
{
    AppServices* services = AppScope::of(context);
    if (!services) throw std::runtime_error("Not connected to the server");
    OfflineCache& cache = services->offlineCache();
    const std::shared_ptr<ApiClient> client = services->session().client();
    if (!client) {
        if (const std::optional<CachedFile> stored = cache.cached(QStringLiteral("aero"))) co_return stored->bytes;
        throw std::runtime_error("Not connected to the server");
    }
    // A first download may take a minute; a stored copy is checked again for at most 10 s.
    const std::int64_t wait = cache.cached(QStringLiteral("aero")) ? 10'000 : 60'000;
    // The client is captured as a shared pointer, so it outlives a change of session during the
    // download. The etag comes from the cache and goes along with the request.
    OfflineCache::Fetch fetch = [client, wait](std::optional<QString> etag) {
        return client->fetchCached(QStringLiteral("/api/aero"), std::move(etag), wait);
    };
    // Task and fetch are named locals, so they live in the coroutine frame until the bytes have
    // arrived.
    QCoro::Task<CachedFile> getting = cache.get(QStringLiteral("aero"), fetch);
    const CachedFile file = co_await std::move(getting);
    co_return file.bytes;
}

QCoro::Task<GeoPoint> noLocator()
{
    throw std::runtime_error("location is switched off");
    // Never reached, but its co_return makes the function a coroutine: the exception then travels
    // in the task and is thrown where the task is awaited.
    co_return GeoPoint{};
}

} // namespace

namespace FrequencyHooks {

namespace {
// The defaults hold until somebody assigns another function through the accessors below. As
// shipped, the locator always fails and locate shows its message.
struct FrequencyHookSet {
    AeroLoader aeroLoader = loadAeroFromCache;
    Locator locator = noLocator;
};
} // namespace

// Returns a reference so that the hook can be replaced by assignment. An exchange has to come
// before the view's first show, since the loader is asked only once per view.
AeroLoader& aeroLoader(const Repo& store) { return StoreState::of<FrequencyHookSet>(store).aeroLoader; }
Locator& locator(const Repo& store) { return StoreState::of<FrequencyHookSet>(store).locator; }

} // namespace FrequencyHooks

namespace FrequencyClusters {

// Collects aerodromes from the data file and bases with company frequencies into one list, nearest
// first. Without aero the bases alone are listed, so the result can be useful before the file has
// loaded. The point must be known; the caller checks that.
QList<FrequencyCluster> around(const Repo& repo, const std::optional<AeroData>& aero, const GeoPoint& point)
{
    QList<FrequencyCluster> out;
    if (aero)
        for (const AeroCluster& c : NearbyFrequencies::around(*aero, point)) {
            FrequencyCluster cluster;
            // The first filled value wins: name, then ICAO code, then ident. The code below uses
            // the same order without the name.
            cluster.name = !c.airport->name.isEmpty() ? c.airport->name : !c.airport->icao.isEmpty() ? c.airport->icao : c.airport->ident;
            cluster.code = !c.airport->icao.isEmpty() ? c.airport->icao : c.airport->ident;
            cluster.distanceM = c.distanceM;
            // Three decimals give every figure the same form: 118.1 becomes "118.100".
            for (const AeroFrequency& f : c.sortedFrequencies)
                cluster.rows.push_back({f.description, f.type, QString::number(f.mhz, 'f', 3)});
            out.push_back(std::move(cluster));
        }
    for (const Base& base : Lookups::bases(repo)) {
        const QList<CompanyFrequency> freqs = FrequencyLookups::baseFrequencies(repo, base.id());
        const std::optional<GeoPoint> at = BasePlaces::of(base);
        // A base without frequencies has nothing to list, and one without a place has no distance
        // to sort by.
        if (freqs.isEmpty() || !at) continue;
        const double d = distanceMetres(point, *at);
        // Exactly 50,000 m still counts. The note about no frequencies within 50 km in addNearby
        // states this limit, so the two must change together.
        if (d > 50'000) continue;
        QList<FrequencyCluster::Row> rows;
        for (const CompanyFrequency& f : freqs) rows.push_back({joinedDetail(f.callsign(), f.note()), f.name(), f.mhz().trimmed()});
        const QStringList icaos = base.icaos();
        // A base whose ICAO codes include the code of a listed cluster adds its rows there instead
        // of making a second card. That also joins two bases when the later one lists the first
        // code of the earlier. Name and distance stay those of the cluster found first.
        auto joined = std::find_if(out.begin(), out.end(), [&](const FrequencyCluster& c) { return icaos.contains(c.code); });
        if (joined != out.end()) {
            joined->rows << rows;
            continue;
        }
        // A base without ICAO codes matches no cluster and gets its own card with "Base" as its
        // code.
        out.push_back({base.name(), icaos.isEmpty() ? QStringLiteral("Base") : icaos.front(), d, rows});
    }
    // Stable, so at equal distance aerodromes stay ahead of bases and bases keep the order of the
    // lookup.
    std::stable_sort(out.begin(), out.end(), [](const FrequencyCluster& a, const FrequencyCluster& b) { return a.distanceM < b.distanceM; });
    return out;
}

// Rounds to whole kilometres: 999 m gives "<1 km", 1,499 m gives "1 km" and 1,500 m gives "2 km".
// The first test keeps "0 km" from appearing.
QString distanceText(double metres)
{
    if (metres < 1000) return QStringLiteral("<1 km");
    return QStringLiteral("%1 km").arg(static_cast<qint64>(std::llround(metres / 1000)));
}

} // namespace FrequencyClusters

// Asks for the fields in a dialog, waits for its end and then writes one patch. Without a
// frequencyId, or with one the store does not hold, a new record with a fresh id is made; baseId
// is stored only in that case. repo must outlive the open dialog.
QCoro::Task<> editFrequency(QWidget* context, Repo& repo, std::optional<QString> frequencyId, std::optional<QString> baseId)
{
    const SyncRecord* record = frequencyId ? repo.get(*frequencyId) : nullptr;
    const std::optional<CompanyFrequency> existing = record ? std::optional<CompanyFrequency>(CompanyFrequency(record)) : std::nullopt;
    // The dialog is opened with context behind it and may be destroyed during the wait. The
    // QPointer turns null then, which the clean-up after the co_await tests.
    QPointer<AskDialog> dialog = new AskDialog(context, existing ? QStringLiteral("Change frequency") : QStringLiteral("New frequency"),
                                 QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("frequency-dialog"));
    dialog->setFixedWidth(420);
    auto* form = new QWidget(dialog);
    auto* v = new QFormLayout(form);
    auto* name = new QLineEdit(existing ? existing->name().trimmed() : QString(), form);
    name->setObjectName(QStringLiteral("frequency-name"));
    name->setPlaceholderText(baseId ? QStringLiteral("Apron 121.900") : QStringLiteral("Company VHF"));
    auto* mhz = new QLineEdit(existing ? existing->mhz().trimmed() : QString(), form);
    mhz->setObjectName(QStringLiteral("frequency-mhz"));
    mhz->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* error = new QLabel(QStringLiteral("A number of MHz, like 122.825"), form);
    error->setObjectName(QStringLiteral("frequency-error"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(kAlertRed.name()));
    auto* callsign = new QLineEdit(existing ? existing->callsign().trimmed() : QString(), form);
    callsign->setObjectName(QStringLiteral("frequency-callsign"));
    auto* note = new QLineEdit(existing ? existing->note().trimmed() : QString(), form);
    note->setObjectName(QStringLiteral("frequency-note"));
    v->addRow(QStringLiteral("Name"), name);
    v->addRow(QStringLiteral("Frequency (MHz)"), mhz);
    v->addRow(QString(), error);
    v->addRow(QStringLiteral("Callsign (optional)"), callsign);
    v->addRow(QStringLiteral("Note (optional)"), note);
    dialog->setBody(form);
    AskDialog* raw = dialog;
    // Save needs a name and a frequency that normalize accepts. A blank frequency disables Save
    // without showing the error, so a new dialog does not open with a complaint.
    const auto refresh = [=] {
        const bool blank = mhz->text().trimmed().isEmpty();
        const bool accepted = CompanyFrequency::normalize(mhz->text()).has_value();
        error->setVisible(!blank && !accepted);
        raw->actionButton()->setEnabled(!name->text().trimmed().isEmpty() && accepted);
    };
    QObject::connect(name, &QLineEdit::textChanged, raw, refresh);
    QObject::connect(mhz, &QLineEdit::textChanged, raw, refresh);
    // The texts given to the constructors emit no textChanged, so the first state of the button
    // and the error is set by hand.
    refresh();
    name->setFocus();
    FieldChanges fields;
    // Reads the inputs while the dialog still exists. The references point into the coroutine
    // frame, which stays alive until result is completed. A cancelled dialog leaves fields empty.
    QObject::connect(raw, &QDialog::accepted, raw, [&] {
        // A blank callsign or note is set to an empty Json value, not left out, so clearing an old
        // text also reaches the store.
        const auto blankNull = [](const QString& t) { return t.trimmed().isEmpty() ? Json() : toJson(t.trimmed()); };
        fields.set(QStringLiteral("name"), name->text().trimmed());
        // The normalized form is stored, not the text as typed.
        fields.set(QStringLiteral("mhz"), CompanyFrequency::normalize(mhz->text()).value_or(QString()));
        fields.set(QStringLiteral("callsign"), blankNull(callsign->text()));
        fields.set(QStringLiteral("note"), blankNull(note->text()));
    });
    ModalResult<bool> result;
    QObject::connect(raw, &QDialog::finished, raw, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog destroyed without being closed sends no finished signal. Completing with false here
    // wakes the coroutine, which otherwise would wait for ever.
    QObject::connect(raw, &QObject::destroyed, [result] { result.complete(false); });
    raw->open();
    const bool saved = (co_await result).value_or(false);
    if (dialog) dialog->deleteLater();
    if (!saved || fields.empty()) co_return;
    // Only people managers keep the company's frequencies; asked again before writing.
    if (!FrequencyRules::canEdit(repo.signedInPerson())) co_return;
    QString id = frequencyId.value_or(QString());
    // From here existing is only tested for presence; its values were read before the wait, during
    // which the store may have changed.
    if (!existing) {
        id = QStringLiteral("frequency:") + newId();
        if (baseId) fields.set(QStringLiteral("baseId"), *baseId);
        // The count is taken within the same scope, base or company, and puts the new one last:
        // with orders 0, 1 and 2 in use it gets 3.
        const qsizetype count = baseId ? FrequencyLookups::baseFrequencies(repo, *baseId).size()
                                       : FrequencyLookups::frequencies(repo).size();
        fields.set(QStringLiteral("order"), Json(static_cast<std::int64_t>(count)));
    }
    // For an existing record the patch holds just the four form fields, so its order and its base
    // are not written.
    repo.patch(QStringLiteral("frequency"), id, fields);
}

// The builder gets a callback into this view and is its child, so it cannot outlive the view it
// calls.
FrequenciesView::FrequenciesView(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("frequencies-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    body_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    layout->addWidget(body_);
}

void FrequenciesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once per view, when it first lives in a window with the services.
    if (aeroAsked_) return;
    // Set before the load starts, so hiding and showing the view again neither starts a second
    // load nor repeats a failed one.
    aeroAsked_ = true;
    loadAero();
}

// Ends in one of two states, aero_ filled or aeroFailed_ set, and addNearby picks its note by
// them. The view may be destroyed while the loader runs, hence the check of alive before any
// member is touched after the wait.
QCoro::Task<> FrequenciesView::loadAero()
{
    QPointer<FrequenciesView> alive(this);
    try {
        QCoro::Task<QByteArray> loading = FrequencyHooks::aeroLoader(repo_)(this);
        const QByteArray bytes = co_await std::move(loading);
        if (!alive) co_return;
        const Json json = JsonText::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // Valid JSON of another kind, such as an array, takes the same path as a failed download.
        if (!json.is_object()) throw std::runtime_error("not an aerodrome file");
        aero_ = AeroData::fromJson(json.as_object());
    } catch (const std::exception& e) {
        if (!alive) co_return;
        qDebug().noquote() << "Aero data: " + QString::fromUtf8(e.what());
        aeroFailed_ = true;
    }
    // Reached after success and after failure, so the loading note is replaced in both cases.
    body_->scheduleRebuild();
}

// Asks the locator for a position and keeps it in position_ only. A failure shows a message and
// leaves an earlier position in place.
QCoro::Task<> FrequenciesView::locate()
{
    QPointer<FrequenciesView> alive(this);
    // Set before the rebuild, so the new button is disabled and shows "…" while the request runs,
    // and no second request can be started from it.
    locating_ = true;
    body_->rebuild();
    try {
        const GeoPoint fix = co_await FrequencyHooks::locator(repo_)();
        if (alive) position_ = fix;
    } catch (const std::exception& e) {
        if (alive) showMessage(this, QStringLiteral("Could not get the position: ") + QString::fromUtf8(e.what()), {.error = true});
    }
    if (!alive) co_return;
    // Cleared after a failure too, as the catch above does not return; otherwise the button would
    // stay disabled.
    locating_ = false;
    body_->scheduleRebuild();
}

// Moves one company frequency and numbers the whole list anew from 0. With A, B, C, move(2, 1)
// gives A, C, B and writes the orders 0, 1 and 2, so gaps or duplicates from before disappear. The
// right to edit is asked again, as it may have changed since the row was built.
void FrequenciesView::move(int from, int to)
{
    if (!FrequencyRules::canEdit(repo_.signedInPerson())) return;
    // The ids are copied first because each patch changes the store that the lookup reads.
    QStringList ids;
    for (const CompanyFrequency& f : FrequencyLookups::frequencies(repo_)) ids << f.id();
    // The indices date from the last build, and the list may have become shorter since; then
    // nothing is moved.
    if (from < 0 || from >= ids.size() || to < 0 || to >= ids.size()) return;
    ids.move(from, to);
    for (int i = 0; i < ids.size(); ++i)
        repo_.patch(QStringLiteral("frequency"), ids[i], FieldChanges{}.set(QStringLiteral("order"), Json(static_cast<std::int64_t>(i))));
}

// Makes a new body each time and hands it to the builder. Nothing may be kept in these widgets,
// since the next build starts from the store and the members alone.
QWidget* FrequenciesView::build()
{
    auto* body = new PageBody(900, {12, 12, 12, 88});
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = FrequencyRules::canEdit(me);
    addNearby(body, me);
    addCompany(body, manager);
    body->addWidget(freqSection(QStringLiteral("emergency"), QStringLiteral("Emergency"), QStringLiteral("Standard frequencies"), kAlertRed, nullptr));
    QFrame* emergency = glowingPanel(kAlertRed);
    // The emergency figure is fixed in the code, so it is shown without a connection, a signed-in
    // person or any stored data.
    emergency->layout()->addWidget(new FrequencyRowWidget(QStringLiteral("Aeronautical emergency"), QStringLiteral("Guard frequency"),
                                                          QStringLiteral("121.500"), kAlertRed, true));
    body->addWidget(emergency);
    if (manager) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add"));
        add->setObjectName(QStringLiteral("frequencies-add"));
        // No frequency id is passed, so the dialog starts empty and creates a record.
        connect(add, &QPushButton::clicked, this, [this] { editFrequency(this, repo_, std::nullopt); });
        body->addWidget(add);
    }
    return body;
}

// The aerodromes around the person's position, or else around the home base, with the way to locate.
void FrequenciesView::addNearby(PageBody* body, const std::optional<Person>& me)
{
    // A station stays at its home base: it gets no locate button, and a position already held is
    // ignored.
    const bool station = me && me->isStation();
    const std::optional<Base> home = me ? Lookups::base(repo_, me->homeBaseId()) : std::nullopt;
    const bool ownPosition = position_ && !station;
    std::optional<GeoPoint> point;
    QString caption = QStringLiteral("Around you");
    if (ownPosition) {
        point = position_;
        caption = QStringLiteral("Around your position");
    } else if (home) {
        // A base without a known place leaves point empty. The caption then stays "Around you" and
        // the note below replaces the cards.
        point = BasePlaces::of(*home);
        if (point) caption = QStringLiteral("Around ") + home->name() + QStringLiteral(" base");
    }

    QWidget* locateAction = nullptr;
    if (!station) {
        auto* b = new QPushButton(locating_ ? QStringLiteral("…") : ownPosition ? QStringLiteral("Refresh") : QStringLiteral("Use my position"));
        b->setObjectName(QStringLiteral("frequencies-locate"));
        b->setEnabled(!locating_);
        connect(b, &QPushButton::clicked, this, [this] { locate(); });
        locateAction = b;
    }
    body->addWidget(freqSection(QStringLiteral("near_me"), QStringLiteral("Nearby"), caption, ScreenColours::now().freqCyan, locateAction));
    // aero_ may still be empty here; company frequencies of nearby bases appear all the same.
    const QList<FrequencyCluster> clusters = point ? FrequencyClusters::around(repo_, aero_, *point) : QList<FrequencyCluster>{};
    // The order of the tests picks one note at most. With a point but no cluster it says loading
    // while neither result is in, then missing data after a failure, and "within 50 km" only once
    // the file was really searched. Any cluster found silences all of them.
    if (!point)
        body->addWidget(freqNote(QStringLiteral("Tap \"Use my position\" to see the frequencies around you. The position stays on this device."),
                                 QStringLiteral("frequencies-nearby-note")));
    else if (!aero_ && !aeroFailed_ && clusters.isEmpty())
        body->addWidget(freqNote(QStringLiteral("Loading the aerodromes…"), QStringLiteral("frequencies-nearby-note")));
    else if (clusters.isEmpty() && aeroFailed_)
        body->addWidget(freqNote(QStringLiteral("The aerodrome data is not on this device yet. Open the Map once with a connection to download it."),
                                 QStringLiteral("frequencies-nearby-note")));
    else if (clusters.isEmpty())
        body->addWidget(freqNote(QStringLiteral("No aerodrome frequencies within 50 km."), QStringLiteral("frequencies-nearby-note")));
    for (const FrequencyCluster& c : clusters) body->addWidget(clusterCard(c));
    // The source is named only once its data is loaded and there are cards to read.
    if (aero_ && !clusters.isEmpty())
        body->addWidget(freqNote(QStringLiteral("Aerodrome frequencies: OurAirports (public data, not official). Check the AIP before use."),
                                 QStringLiteral("frequencies-aero-note")));
}

// One aerodrome: its code, name and distance, then its frequencies.
QFrame* FrequenciesView::clusterCard(const FrequencyCluster& c)
{
    QFrame* card = glowingPanel(ScreenColours::now().freqCyan);
    card->setObjectName(QStringLiteral("glow"));
    // The code goes into a property because the object name is needed by the panel's style.
    card->setProperty("cluster", c.code);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(8, 4, 8, 4);
    auto* badge = new QLabel(c.code, card);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 0 6px;")
                             .arg(cssColour(withOpacity(ScreenColours::now().freqCyan, 60 / 255.0)), ScreenColours::now().freqCyan.name()));
    head->addWidget(badge);
    head->addWidget(new QLabel(c.name, card), 1);
    auto* distance = new QLabel(FrequencyClusters::distanceText(c.distanceM), card);
    distance->setObjectName(QStringLiteral("cluster-distance"));
    head->addWidget(distance);
    // The cast holds because glowingPanel always installs a QVBoxLayout; QLayout itself has no
    // addLayout.
    static_cast<QVBoxLayout*>(card->layout())->addLayout(head);
    for (const FrequencyCluster::Row& r : c.rows) {
        // A rule before every row also parts the heading from the first one.
        card->layout()->addWidget(freqRule());
        card->layout()->addWidget(new FrequencyRowWidget(r.label, r.detail, r.mhz, ScreenColours::now().freqCyan, false));
    }
    return card;
}

// The company's frequencies; a manager orders, changes and removes them while editing.
void FrequenciesView::addCompany(PageBody* body, bool manager)
{
    const QList<CompanyFrequency> company = FrequencyLookups::frequencies(repo_);
    QWidget* editToggle = nullptr;
    // With an empty list there is nothing to order or change, so the toggle is left out; "Add" in
    // build remains the way in.
    if (manager && !company.isEmpty()) {
        auto* t = new QToolButton;
        t->setObjectName(QStringLiteral("frequencies-edit"));
        t->setToolTip(editing_ ? QStringLiteral("Done") : QStringLiteral("Order and change"));
        t->setIcon(materialIcon(editing_ ? QStringLiteral("check") : QStringLiteral("edit")));
        connect(t, &QToolButton::clicked, this, [this] {
            // Kept in the view, so editing continues through the rebuilds that each move or change
            // brings about.
            editing_ = !editing_;
            body_->scheduleRebuild();
        });
        editToggle = t;
    }
    body->addWidget(freqSection(QStringLiteral("business"), QStringLiteral("Company"), QStringLiteral("Set by the company"), ScreenColours::now().freqCyan, editToggle));
    if (company.isEmpty()) {
        body->addWidget(freqNote(manager ? QStringLiteral("No company frequencies yet. Add them with \"Add\".")
                                         : QStringLiteral("The company has not entered any frequencies yet."),
                                 QStringLiteral("frequencies-company-note")));
    } else if (editing_) {
        // The row number is handed on as the index for move, which reads the same lookup; both
        // must keep using the same order.
        for (int i = 0; i < company.size(); ++i) body->addWidget(editLine(company[i], i));
    } else {
        QFrame* panel = glowingPanel(ScreenColours::now().freqCyan);
        panel->setProperty("company", true);
        for (int i = 0; i < company.size(); ++i) {
            // Rules stand between rows only: three frequencies get two.
            if (i > 0) panel->layout()->addWidget(freqRule());
            const CompanyFrequency& f = company[i];
            panel->layout()->addWidget(new FrequencyRowWidget(f.name(), joinedDetail(f.callsign(), f.note()), f.mhz(), ScreenColours::now().freqCyan, true));
        }
        body->addWidget(panel);
    }
}

// A company frequency while editing: move up, change, remove.
QWidget* FrequenciesView::editLine(const CompanyFrequency& f, int i)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("frequency-edit-") + f.id());
    auto* h = new QHBoxLayout(line);
    auto* up = new QToolButton(line);
    up->setObjectName(QStringLiteral("frequency-up"));
    up->setIcon(materialIcon(QStringLiteral("drag_handle")));
    up->setToolTip(QStringLiteral("Move up"));
    // The first row has no place above it; move would also refuse the target -1.
    up->setEnabled(i > 0);
    connect(up, &QToolButton::clicked, this, [this, i] { move(i, i - 1); });
    h->addWidget(up);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(f.name() + QStringLiteral(" · ") + f.mhz(), line));
    if (const QString d = joinedDetail(f.callsign(), f.note()); !d.isEmpty()) texts->addWidget(new QLabel(d, line));
    h->addLayout(texts, 1);
    auto* change = new QToolButton(line);
    change->setObjectName(QStringLiteral("frequency-change"));
    change->setToolTip(QStringLiteral("Change"));
    change->setIcon(materialIcon(QStringLiteral("edit")));
    // The id is captured by value, because f refers to an entry of a list that ends with
    // addCompany.
    connect(change, &QToolButton::clicked, this, [this, id = f.id()] { editFrequency(this, repo_, id); });
    h->addWidget(change);
    auto* remove = new QToolButton(line);
    remove->setObjectName(QStringLiteral("frequency-remove"));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    // A coroutine lambda keeps its captures in the closure, not in its frame, and a rebuild during
    // the question can delete this button with its connection. The closure therefore goes through
    // ownedSlot instead of being connected directly.
    connect(remove, &QToolButton::clicked, this, ownedSlot([this, id = f.id(), name = f.name()]() -> QCoro::Task<> {
        QPointer<FrequenciesView> alive(this);
        // alive is tested after the answer, as the operands run from left to right. The view may
        // be gone by then, and repo_ is reached through it.
        if (co_await confirm(this, QStringLiteral("Remove ") + name + QStringLiteral("?"), QStringLiteral("It disappears for everybody."),
                             QStringLiteral("Remove")) && alive)
            repo_.remove(QStringLiteral("frequency"), id);
    }));
    h->addWidget(remove);
    return line;
}
