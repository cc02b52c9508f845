/*
 * Builds the page of base and terminal tiles from what the repo holds at that moment. build()
 * settles the user's rights first, and they decide which records are listed and whether the tiles
 * for adding are there. Both sections share one tile builder and one grid class, which works out
 * columns and height from its own width. Taps push a detail or editor page that gets only the
 * record's id. build() returns a new page on each call, so what must outlive a page is kept in the
 * screen itself.
 */
#include "ui/base/base_screen.h"

#include "line/line_terminal.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/base_editor.h"
#include "ui/admin/global_lids_body.h"
#include "ui/admin/station_logins_card.h"
#include "ui/admin/terminal_editor.h"
#include "ui/base/base_detail.h"
#include "ui/base/base_rights.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/city_picture.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/logo_badge.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/people_services.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Serves bases and terminals alike: the caller's onTap decides which page opens. A terminal's
// record is wrapped in Base too, for the picture and the active flag. The tile is made without a
// parent; the grid's add() takes it over.
QWidget* baseScreenTile(Repo& repo, const SyncRecord& record, std::optional<QString> pictureId, std::function<void()> onTap)
{
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("base-tile-") + record.id);
    tile->setFrameShape(QFrame::StyledPanel);
    tile->setFixedHeight(190);
    QObject::connect(tile, &TapArea::tapped, tile, std::move(onTap));
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* picture = new QWidget(tile);
    auto* grid = new QGridLayout(picture);
    grid->setContentsMargins(0, 0, 0, 0);
    // Picture and badge box share cell 0,0 so that they overlap. The badge box is created later
    // and therefore lies on top, and its bottom alignment keeps it at its own height instead of
    // covering the whole picture.
    grid->addWidget(new CityPicture(repo, Base(record), std::move(pictureId), 120, picture), 0, 0);
    // The logo stands over the picture's lower left corner, clear of its edges.
    auto* badgeBox = new QWidget(picture);
    badgeBox->setObjectName(QStringLiteral("tile-badge-box"));
    auto* badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(10, 0, 0, 8);
    badgeRow->addWidget(new LogoBadge(repo, record, 40, badgeBox));
    badgeRow->addStretch();
    grid->addWidget(badgeBox, 0, 0, Qt::AlignBottom);
    picture->setObjectName(QStringLiteral("tile-picture"));
    // The stretch gives the picture all the height that the name label leaves of the fixed 190.
    col->addWidget(picture, 1);
    const Base base(record);
    // A record without a name gets an empty label, or just the suffix when it is inactive.
    QString name = record.str("name").value_or(QString());
    if (!base.active()) name += QStringLiteral(" (inactive)");
    auto* label = new QLabel(name, tile);
    label->setObjectName(QStringLiteral("tile-name"));
    label->setProperty("textStyle", QStringLiteral("titleMedium"));
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setContentsMargins(12, 8, 12, 10);
    col->addWidget(label);
    return tile;
}

// The context is not the tile's parent. It only supplies theme and pixel ratio, since the new tile
// belongs to no window yet.
QWidget* baseScreenAddTile(const QString& text, const char* name, std::function<void()> onTap, QWidget* context)
{
    auto* tile = new TapArea;
    tile->setObjectName(QString::fromLatin1(name));
    tile->setFixedHeight(190);
    QObject::connect(tile, &TapArea::tapped, tile, std::move(onTap));
    const ColorScheme& s = displayThemeOf(context).scheme;
    // The selector uses the object name so that the background stays on this frame and does not
    // spread to the labels inside, so name must also be valid as a style sheet id. The colours are
    // written in as fixed values, so a new theme shows only once the tile is built again.
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }").arg(tile->objectName(), s.surface.name()));
    auto* col = new QVBoxLayout(tile);
    col->addStretch();
    auto* icon = new QLabel(tile);
    icon->setPixmap(materialIconPixmap(QStringLiteral("add_location_alt_outlined"), 48, s.primary, context->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    col->addSpacing(8);
    auto* label = new QLabel(text, tile);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(s.primary.name()));
    col->addWidget(label);
    col->addStretch();
    return tile;
}

// Cells flow left to right in as many columns as the width allows.
class BaseScreenGrid : public QWidget {
public:
    explicit BaseScreenGrid(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("base-grid")); }
    void add(QWidget* cell)
    {
        // setParent() leaves the cell hidden; place() shows it again.
        cell->setParent(this);
        cells_.append(cell);
        place();
    }
    int columns() const { return BaseScreen::columnsFor(width()); }
    QSize sizeHint() const override
    {
        const int cols = BaseScreen::columnsFor(std::max(width(), 1));
        // Rounds up, so a part-filled row counts: 4 cells in 3 columns give (4 + 2) / 3 = 2 rows.
        const int rows = (static_cast<int>(cells_.size()) + cols - 1) / cols;
        return {width(), rows == 0 ? 0 : rows * 190 + (rows - 1) * 12 + 4};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int cols = BaseScreen::columnsFor(w);
        const int rows = (static_cast<int>(cells_.size()) + cols - 1) / cols;
        // Must agree with the geometry in place(). Two rows need 2 * 190 + 12 + 4 = 396, and there
        // the second row starts at 4 + 202 = 206 and ends at 396. An empty grid takes no height.
        return rows == 0 ? 0 : rows * 190 + (rows - 1) * 12 + 4;
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        place();
    }

private:
    void place()
    {
        const int cols = columns();
        // The gaps come off before dividing: at width 640, three columns leave (640 - 24) / 3 =
        // 205.33 each. The fraction is kept until the cast, so the cells start at 0, 217 and 434
        // and rounding does not add up along the row.
        const double cell = (width() - 12.0 * (cols - 1)) / cols;
        for (int i = 0; i < cells_.size(); ++i) {
            const int r = i / cols, c = i % cols;
            cells_[i]->setGeometry(static_cast<int>(c * (cell + 12)), 4 + r * 202, static_cast<int>(cell), 190);
            cells_[i]->show();
        }
        // Fewer columns mean more rows, so the minimum follows each resize and keeps a layout from
        // squeezing the lower rows. Columns depend on width alone, so the height change this
        // causes does not alter them again.
        setMinimumHeight(heightForWidth(width()));
    }
    QList<QWidget*> cells_;
};

} // namespace

BaseScreen::BaseScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("base-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

// The result is at least 1, which the grid relies on when it divides by it. 639 still gives 2
// columns and 379 gives 1.
int BaseScreen::columnsFor(int width) { return width >= 640 ? 3 : width >= 380 ? 2 : 1; }

QWidget* BaseScreen::build()
{
    const BaseRights rights = BaseRights::of(repo_);
    // Managers also get inactive records, since these tiles are their way to the pages behind
    // them.
    const QList<Base> bases = Lookups::bases(repo_, {.includeInactive = rights.manageBases});
    const QList<LineTerminal> terminals = LineTerminalLookups::terminals(repo_, {.includeInactive = rights.manageBases});
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(titleBar(page));
    // A manager never gets the empty hint, because the tiles for adding the first base or terminal
    // are in the body below.
    if (bases.isEmpty() && terminals.isEmpty() && !rights.manageBases) {
        outer->addWidget(new EmptyHint(QStringLiteral("location_city"), QStringLiteral("No bases yet")), 1);
        return page;
    }
    auto* body = new PageBody(900, {12, 12, 12, 88});
    outer->addWidget(body, 1);
    if (rights.manageBases) {
        body->addWidget(globalLidsTile());
        body->addWidget(stationLogins(false));
    }
    body->addWidget(baseGrid(bases, rights));
    if (!terminals.isEmpty() || rights.manageBases) addTerminals(body, terminals, rights);
    return page;
}

QWidget* BaseScreen::titleBar(QWidget* page)
{
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("title-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Base"), bar);
    title->setObjectName(QStringLiteral("base-title"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    barRow->addWidget(title, 1);
    barRow->addWidget(new NarrowSyncBadge(this, bar));
    return bar;
}

QWidget* BaseScreen::globalLidsTile()
{
    QStringList lids;
    for (const LidPreset& p : Lookups::globalLidPresets(repo_)) lids << p.lid;
    auto* lidsTile = new TapArea;
    lidsTile->setObjectName(QStringLiteral("global-lids-tile"));
    connect(lidsTile, &TapArea::tapped, this, [this] { pushPage(this, makeGlobalLidsPage(repo_)); });
    lidsTile->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(lidsTile);
    auto* icon = new QLabel(lidsTile);
    icon->setPixmap(materialIcon(QStringLiteral("bookmarks_outlined")).pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Global LIDs"), lidsTile));
    // The subtitle lists the LIDs as they are at build time, joined by commas; the explanation
    // stands in only while there are none.
    auto* sub = new QLabel(lids.isEmpty() ? QStringLiteral("LIDs offered in the flight log of every base") : lids.join(QStringLiteral(", ")), lidsTile);
    sub->setObjectName(QStringLiteral("global-lids-subtitle"));
    sub->setProperty("textStyle", QStringLiteral("bodySmall"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return lidsTile;
}

QWidget* BaseScreen::baseGrid(const QList<Base>& bases, const BaseRights& rights)
{
    auto* grid = new BaseScreenGrid;
    for (const Base& b : bases) {
        // The id is copied into the handler because the list of bases is gone by the time of a
        // tap.
        const QString id = b.id();
        grid->add(baseScreenTile(repo_, b.record(), std::nullopt, [this, id] { pushPage(this, new BaseDetail(repo_, id)); }));
    }
    if (rights.manageBases)
        grid->add(baseScreenAddTile(QStringLiteral("Add base"), "add-base-tile", [this] {
            const QString id = newId();
            // The record is written before the editor opens, so the tap alone creates an active
            // base, even if nothing is then edited.
            repo_.patch(QStringLiteral("base"), id,
                         {{"name", Json("New base")}, {"icaos", Json(JsonArray{})}, {"active", Json(true)}, {"order", Json(99)}});
            pushPage(this, new BaseEditor(repo_, id));
        }, this));
    return grid;
}

// With no terminals this runs for managers only, who then see the heading, the logins card and the
// add tile.
void BaseScreen::addTerminals(PageBody* body, const QList<LineTerminal>& terminals, const BaseRights& rights)
{
    body->columnLayout()->addSpacing(16);
    auto* heading = new QLabel(QStringLiteral("Terminals"));
    heading->setObjectName(QStringLiteral("terminals-heading"));
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    body->addWidget(heading);
    if (rights.manageBases) body->addWidget(stationLogins(true));
    auto* termGrid = new BaseScreenGrid;
    for (const LineTerminal& t : terminals) {
        const std::optional<QString> photo = t.record().str("photo");
        const QString id = t.id();
        // A missing photo and an empty one are both passed as no picture, the same as for bases.
        termGrid->add(baseScreenTile(repo_, t.record(), photo && !photo->isEmpty() ? photo : std::nullopt,
                                     [this, id] { pushPage(this, new TerminalEditor(repo_, id)); }));
    }
    if (rights.manageBases)
        termGrid->add(baseScreenAddTile(QStringLiteral("Add terminal"), "add-terminal-tile", [this] {
            // Terminal ids carry a prefix, unlike the bare ids given to new bases.
            const QString id = QStringLiteral("terminal:") + newId();
            repo_.patch(QStringLiteral("terminal"), id, {{"name", Json("New terminal")}, {"active", Json(true)}, {"order", Json(99)}});
            pushPage(this, new TerminalEditor(repo_, id));
        }, this));
    body->addWidget(termGrid);
}

// The card decides itself whom it shows anything to.
QWidget* BaseScreen::stationLogins(bool terminals)
{
    auto* card = new StationLoginsCard(PeopleServices{.repo = &repo_}, false, terminals);
    card->setObjectName(terminals ? QStringLiteral("terminal-station-logins") : QStringLiteral("base-station-logins"));
    // Refers to the member, not to a local copy, so the handler below can still write through it
    // after this method has returned. The next card built then starts as the user left this one.
    bool& open = terminals ? terminalLoginsOpen_ : baseLoginsOpen_;
    // Set before the connection is made, so restoring the state does not report back as a change.
    card->setOpen(open);
    connect(card, &StationLoginsCard::openChanged, this, [&open](bool now) { open = now; });
    return card;
}
