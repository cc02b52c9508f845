/*
 * Lets a user create or change one landing site, with fields that save themselves instead of a
 * save button. The editor's build() reads the record into LandingSiteFacts, and the addLandingSite
 * helpers turn these facts into fields, whose handlers write through one shared LandingSiteWriter.
 * The writer fixes the record id at the start and creates the record on the first write, so merely
 * opening the page stores nothing. A RepoBuilder watches site and base records to build the form
 * again. editLandingSite is the entry point and checks the right to manage sites; the editor
 * itself does not check it again.
 */
#include "ui/landing_sites/landing_site_editor.h"

#include "flight/flight_log.h"
#include "model/base.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/gear/gear_item_page.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/map/place_search.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace LandingSiteRules {

// Not a recursion: the argument is the signed-in person, not the Repo, so the overload for a
// person is chosen.
bool canManage(const Repo& repo)
{
    return canManage(repo.signedInPerson());
}

// The kind filter applies even when the search is empty. The query is trimmed and both sides are
// lowercased, so " LZ " finds a site with the code "lzb"; a missing name or note counts as empty
// text.
bool matches(const LandingSite& site, const QString& search, std::optional<LandingSiteKind> filter)
{
    if (filter && site.kind() != *filter) return false;
    const QString query = search.trimmed().toLower();
    if (query.isEmpty()) return true;
    return site.record().str(u"name").value_or(QString()).toLower().contains(query) || site.code().toLower().contains(query) ||
           site.record().str(u"notes").value_or(QString()).toLower().contains(query);
}

Json typedNumber(const QString& text)
{
    const std::optional<Number> typed = Numbers::parse(text);
    return typed ? typed->toJson() : Json();
}

// Parts without a value are left out before joining, so no stray separators appear. A helipad with
// an elevation of 850 but no position and no base gives its kind, the separator and "850 ft".
QString rowLine(const LandingSite& site, const Repo& repo)
{
    QStringList parts{label(site.kind())};
    if (const auto p = site.point()) parts.append(formatPosition(*p));
    if (const auto elevation = site.record().real("elevationFt")) parts.append(QString::number(*elevation) + QStringLiteral(" ft"));
    if (const auto base = Lookups::base(repo, site.record().str(u"baseId"))) parts.append(base->name());
    return parts.join(QStringLiteral("  ·  "));
}

} // namespace LandingSiteRules

namespace {

// Six decimals: 46.12345678 is scaled to 46123456.78, rounded to 46123457 and scaled back to
// 46.123457.
double landingSiteRound6(double v) { return std::round(v * 1e6) / 1e6; }

// A missing value becomes empty text, not 0, so the field looks unfilled and can show its hint.
QString landingSiteNumberText(const std::optional<double>& v) { return v ? QString::number(*v) : QString(); }

} // namespace

// The id is made here even for a new site, so the page can look the record up and write to it
// under one id from the start. exists_ depends on whether an id was passed in, not on a lookup in
// the repo.
LandingSiteWriter::LandingSiteWriter(Repo& repo, std::optional<QString> id, std::optional<GeoPoint> start)
    : repo_(repo), id_(id ? *id : LandingSite::recordType + u':' + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      start_(start), exists_(id.has_value())
{
}

// Patches an existing record with just the given changes. The first write for a new site adds a
// default name, the kind helipad and the starting point when there is one. Typing the code "LZ"
// first therefore stores name, kind, lat, lon and code together.
void LandingSiteWriter::set(const FieldChanges& changes)
{
    if (exists_) {
        repo_.patch(LandingSite::recordType, id_, changes);
        return;
    }
    // Set before the patch, so that a further write takes the short path above and does not put
    // the defaults over what the user entered.
    exists_ = true;
    FieldChanges first{{QStringLiteral("name"), Json("New landing site")}, {QStringLiteral("kind"), Json("helipad")}};
    if (start_) {
        first.set(QStringLiteral("lat"), Json(landingSiteRound6(start_->lat)));
        first.set(QStringLiteral("lon"), Json(landingSiteRound6(start_->lon)));
    }
    // The caller's values go in after the defaults, so they win: a first write with the name
    // "Alpha" stores "Alpha", not "New landing site".
    for (const auto& [key, value] : changes) first.set(key, value);
    repo_.patch(LandingSite::recordType, id_, first);
}

void LandingSiteWriter::setName(const QString& text)
{
    const QString name = text.trimmed();
    // Without this check, leaving the name field blank on a new page would create a record. Once
    // the record exists, an emptied name is passed on to set() like other text.
    if (name.isEmpty() && !exists_) return;
    set({{QStringLiteral("name"), toJson(name)}});
}

// Both the writer and the page keep the starting point: the writer stores it with the first write,
// the page shows it until then. The order below matters, since the builder has to exist before the
// scaffold that wraps it.
LandingSiteEditor::LandingSiteEditor(Repo& repo, std::optional<QString> id, std::optional<GeoPoint> at, QWidget* parent)
    : QWidget(parent), repo_(repo), writer_(std::make_shared<LandingSiteWriter>(repo, std::move(id), at)), at_(at)
{
    setObjectName(QStringLiteral("landing-site-editor"));
    auto* builder = new RepoBuilder(repo_, [this] { return build(); });
    // Bases are watched as well, because the form lists them in a combo box.
    builder->setWatchedTypes({LandingSite::recordType, QStringLiteral("base")});
    scaffold_ = new PageScaffold(QStringLiteral("New landing site"), builder);
    delete_ = new QToolButton;
    delete_->setObjectName(QStringLiteral("site-delete"));
    delete_->setIcon(materialIcon(QStringLiteral("delete_outline")));
    delete_->setToolTip(QStringLiteral("Delete landing site"));
    connect(delete_, &QToolButton::clicked, this, &LandingSiteEditor::remove);
    scaffold_->addAction(delete_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // The title and the delete button are set here too, because scaffold_ and delete_ were still
    // null in the build that ran before them. A record marked as deleted counts as not existing.
    const SyncRecord* record = repo_.get(writer_->id());
    const bool exists = record && !record->isDeleted();
    scaffold_->setTitle(exists ? record->str(u"name").value_or(QString()) : QStringLiteral("New landing site"));
    delete_->setVisible(exists);
}

namespace {

// The site being edited and where it stands, read once before building.
struct LandingSiteFacts {
    Repo& repo;
    // Shared with the field handlers, which copy the pointer and so keep the writer alive for as
    // long as they exist themselves.
    std::shared_ptr<LandingSiteWriter> writer;
    std::optional<LandingSite> site;
    // Latitude and longitude come from the site once it exists, even if it has none; before that
    // they come from the starting point. Empty means no known position.
    std::optional<double> lat;
    std::optional<double> lon;
    LandingSiteKind kind = LandingSiteKind::helipad;
};

// Puts the widgets side by side with equal stretch; the layout makes them children of the returned
// box, which then owns them.
QWidget* landingSiteRow(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) layout->addWidget(w, 1);
    return box;
}

// A caption over a combo box, as the other fields carry theirs.
QWidget* landingSiteLabelled(const QString& caption, QComboBox* box, bool stretch)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption));
    layout->addWidget(box);
    if (stretch) layout->addStretch();
    return column;
}

// The code is stored trimmed and in capitals, so " lzb " becomes "LZB". The kind is stored as its
// key, which the combo box carries as item data beside the visible label.
void addLandingSiteCodeAndKind(SectionCard* card, const LandingSiteFacts& f)
{
    std::shared_ptr<LandingSiteWriter> writer = f.writer;
    auto* code = new AutoField(f.site ? f.site->code() : QString(),
                               [writer](const QString& t) { writer->set({{QStringLiteral("code"), toJson(t.trimmed().toUpper())}}); },
                               {.label = QStringLiteral("Code (ICAO or short name)"), .helperText = QStringLiteral("Written in the OFP route"),
                                .inputAt = storeInputAt(f.repo)});
    code->setObjectName(QStringLiteral("site-code"));
    auto* kindBox = new QComboBox;
    kindBox->setObjectName(QStringLiteral("site-kind-") + key(f.kind));
    for (const LandingSiteKind k : allLandingSiteKinds) kindBox->addItem(label(k), key(k));
    kindBox->setCurrentIndex(kindBox->findData(key(f.kind)));
    // activated fires on a choice by the user and not on setCurrentIndex, so building the form
    // writes nothing. With the box as context, the connection ends when the box is destroyed.
    QObject::connect(kindBox, &QComboBox::activated, kindBox, [writer, kindBox](int i) {
        writer->set({{QStringLiteral("kind"), toJson(kindBox->itemData(i).toString())}});
    });
    card->addWidget(landingSiteRow({code, landingSiteLabelled(QStringLiteral("Kind"), kindBox, true)}));
}

// Latitude and longitude; each typed position also goes into the search history.
void addLandingSitePosition(SectionCard* card, const LandingSiteFacts& f)
{
    std::shared_ptr<LandingSiteWriter> writer = f.writer;
    Repo& repo = f.repo;
    // Must run after the write, because it reads both halves back from the record. On a new site
    // without a starting point, typing the latitude notes nothing, as the longitude is still
    // missing; typing the longitude then notes the pair.
    const auto note = [&repo, writer] {
        const SyncRecord* r = repo.get(writer->id());
        const auto a = r ? r->real("lat") : std::nullopt;
        const auto b = r ? r->real("lon") : std::nullopt;
        if (a && b) SearchHistory::noteCoordinates(repo, QStringLiteral("landing site"), *a, *b, repo.wallMillis());
    };
    // Fixed six decimals, because the default of QString::number keeps six significant digits and
    // would show 46.498312 as 46.4983.
    const QString latText = f.lat ? QString::number(*f.lat, 'f', 6) : QString();
    const QString lonText = f.lon ? QString::number(*f.lon, 'f', 6) : QString();
    auto* latField = new AutoField(latText, [writer, note](const QString& t) {
        writer->set({{QStringLiteral("lat"), LandingSiteRules::typedNumber(t)}});
        note();
    }, {.label = QStringLiteral("Latitude"), .keyboard = KeyboardKind::decimal, .inputAt = storeInputAt(repo)});
    latField->setObjectName(QStringLiteral("site-lat-") + latText);
    auto* lonField = new AutoField(lonText, [writer, note](const QString& t) {
        writer->set({{QStringLiteral("lon"), LandingSiteRules::typedNumber(t)}});
        note();
    }, {.label = QStringLiteral("Longitude"), .keyboard = KeyboardKind::decimal, .inputAt = storeInputAt(repo)});
    lonField->setObjectName(QStringLiteral("site-lon-") + lonText);
    card->addWidget(landingSiteRow({latField, lonField}));
}

void addLandingSiteRadiusAndElevation(SectionCard* card, const LandingSiteFacts& f)
{
    std::shared_ptr<LandingSiteWriter> writer = f.writer;
    // Makes a field that writes its parsed number under the given key. The key is copied into a
    // QString, so the handler does not depend on the caller's pointer.
    const auto numberField = [writer](const char* key, const QString& text, AutoFieldOptions options) {
        return new AutoField(text, [writer, k = QString::fromLatin1(key)](const QString& t) {
            writer->set({{k, LandingSiteRules::typedNumber(t)}});
        }, std::move(options));
    };
    const LandingSite* shown = f.site ? &*f.site : nullptr;
    const LandingSiteKind kind = f.kind;
    // Shown as the hint of an empty radius field and not written to the record: 2500 for an
    // airport, 400 for a base, 250 for the other kinds.
    const double defaultRadius = kind == LandingSiteKind::airport ? 2500 : kind == LandingSiteKind::base ? 400 : 250;
    auto* radius = numberField("radius", shown ? landingSiteNumberText(shown->record().real("radius")) : QString(),
                               {.label = QStringLiteral("Radius"), .hint = QString::number(defaultRadius, 'f', 0),
                                .helperText = QStringLiteral("A recorded position this close counts as this site"),
                                .unit = QStringLiteral("m"), .keyboard = KeyboardKind::number, .inputAt = storeInputAt(f.repo)});
    radius->setObjectName(QStringLiteral("site-radius"));
    auto* elevation = numberField("elevationFt", shown ? landingSiteNumberText(shown->record().real("elevationFt")) : QString(),
                                  {.label = QStringLiteral("Elevation"), .unit = QStringLiteral("ft"), .keyboard = KeyboardKind::number,
                                   .inputAt = storeInputAt(f.repo)});
    elevation->setObjectName(QStringLiteral("site-elev"));
    card->addWidget(landingSiteRow({radius, elevation}));
}

void addLandingSiteBase(SectionCard* card, const LandingSiteFacts& f)
{
    std::shared_ptr<LandingSiteWriter> writer = f.writer;
    const Repo& repo = f.repo;
    const QString baseId = f.site ? f.site->record().str(u"baseId").value_or(QString()) : QString();
    // When the stored base cannot be found, the box shows "None", but the stored id stays as it is
    // until the user makes a choice.
    const bool baseExists = Lookups::base(repo, baseId).has_value();
    auto* baseBox = new QComboBox;
    baseBox->setObjectName(QStringLiteral("site-base-") + (baseExists ? baseId : QString()));
    baseBox->addItem(QStringLiteral("None"), QString());
    for (const Base& b : Lookups::bases(repo)) baseBox->addItem(b.name(), b.id());
    // A base that exists but is no longer active still shows as the site's base.
    if (baseExists && baseBox->findData(baseId) < 0) baseBox->addItem(Lookups::base(repo, baseId)->name(), baseId);
    baseBox->setCurrentIndex(baseExists ? baseBox->findData(baseId) : 0);
    QObject::connect(baseBox, &QComboBox::activated, baseBox, [writer, baseBox](int i) {
        const QString id = baseBox->itemData(i).toString();
        // "None" carries an empty id, which is written as null so that the field holds no base
        // instead of an empty reference.
        writer->set({{QStringLiteral("baseId"), id.isEmpty() ? Json() : toJson(id)}});
    });
    card->addWidget(landingSiteLabelled(QStringLiteral("Base (optional)"), baseBox, false));
}

void addLandingSiteHospital(SectionCard* card, const LandingSiteFacts& f)
{
    std::shared_ptr<LandingSiteWriter> writer = f.writer;
    auto* hospitalRow = new QWidget;
    auto* hospitalLayout = new QHBoxLayout(hospitalRow);
    hospitalLayout->setContentsMargins(0, 0, 0, 0);
    auto* hospitalText = new QWidget;
    auto* hospitalTexts = new QVBoxLayout(hospitalText);
    hospitalTexts->setContentsMargins(0, 0, 0, 0);
    hospitalTexts->addWidget(new QLabel(QStringLiteral("Hospital")));
    auto* hospitalLine = new QLabel(QStringLiteral("Offered as a destination hospital when sending a mission"));
    hospitalLine->setProperty("muted", true);
    hospitalTexts->addWidget(hospitalLine);
    hospitalLayout->addWidget(hospitalText, 1);
    auto* hospital = new ToggleSwitch;
    hospital->setObjectName(QStringLiteral("site-hospital"));
    hospital->setCheckable(true);
    hospital->setChecked(f.site && f.site->hospital());
    // clicked comes from the user and not from setChecked above, so showing the stored state
    // causes no write. Switching off writes null, not false.
    QObject::connect(hospital, &ToggleSwitch::clicked, hospital, [writer](bool on) {
        writer->set({{QStringLiteral("hospital"), on ? Json(true) : Json()}});
    });
    hospitalLayout->addWidget(hospital);
    card->addWidget(hospitalRow);
}

void addLandingSiteNotes(SectionCard* card, const LandingSiteFacts& f)
{
    std::shared_ptr<LandingSiteWriter> writer = f.writer;
    auto* notes = new AutoField(f.site ? f.site->record().str(u"notes").value_or(QString()) : QString(),
                                [writer](const QString& t) {
                                    // Notes made of nothing but spaces are stored as null, the
                                    // same as cleared notes.
                                    const QString n = t.trimmed();
                                    writer->set({{QStringLiteral("notes"), n.isEmpty() ? Json() : toJson(n)}});
                                },
                                {.label = QStringLiteral("Notes (approach, obstacles, contacts)"), .lines = 4, .inputAt = storeInputAt(f.repo)});
    notes->setObjectName(QStringLiteral("site-notes"));
    card->addWidget(notes);
}

// A site the Flight tab cannot match, or one it would confuse with others.
void addLandingSiteWarnings(SectionCard* card, const LandingSiteFacts& f)
{
    const QString orange = QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().orange));
    // The starting point of a new page counts as a position here, so the warning appears for a new
    // site only when it was opened without one.
    if (!f.lat || !f.lon) {
        auto* warn = new QLabel(QStringLiteral("Without latitude and longitude the Flight tab cannot match this site."));
        warn->setObjectName(QStringLiteral("site-warn-position"));
        warn->setWordWrap(true);
        warn->setStyleSheet(orange);
        card->addWidget(warn);
    }
    // The overlap check needs a stored site to compare with the others, so a page without a record
    // stops here.
    if (!f.site) return;
    QStringList names;
    for (const LandingSite& other : overlappingSites(*f.site, LandingSiteLookups::landingSites(f.repo))) names.append(other.name());
    if (names.isEmpty()) return;
    auto* warn = new QLabel(QStringLiteral("Overlaps with ") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(". When a flight lands here, the Flight tab asks which one it was."));
    warn->setObjectName(QStringLiteral("site-warn-overlap"));
    warn->setWordWrap(true);
    warn->setStyleSheet(orange);
    card->addWidget(warn);
}

} // namespace

QWidget* LandingSiteEditor::build()
{
    const SyncRecord* record = repo_.get(writer_->id());
    // From here on a deleted record is treated like none: the form is empty, the title is that of
    // a new site and the delete button is hidden.
    if (record && record->isDeleted()) record = nullptr;
    const std::optional<LandingSite> site = record ? std::optional<LandingSite>(LandingSite(*record)) : std::nullopt;
    // The first build runs before the title bar exists; the constructor builds again after it.
    if (scaffold_) scaffold_->setTitle(site ? site->record().str(u"name").value_or(QString()) : QStringLiteral("New landing site"));
    if (delete_) delete_->setVisible(site.has_value());

    // The starting point stands in until the record exists; its first write stores it.
    const LandingSiteFacts f{.repo = repo_, .writer = writer_, .site = site,
                             .lat = site ? site->lat() : (at_ ? std::optional<double>(at_->lat) : std::nullopt),
                             .lon = site ? site->lon() : (at_ ? std::optional<double>(at_->lon) : std::nullopt),
                             .kind = site ? site->kind() : LandingSiteKind::helipad};

    auto* body = new PageBody(900);
    auto* card = new SectionCard(QString());
    body->addWidget(card);

    std::shared_ptr<LandingSiteWriter> writer = writer_;
    // The name takes the focus only on the first build of a page without a record. A later build,
    // for instance after a base changed, would otherwise pull the cursor out of the field in use.
    auto* name = new AutoField(site ? site->record().str(u"name").value_or(QString()) : QString(),
                               [writer](const QString& t) { writer->setName(t); },
                               {.label = QStringLiteral("Name"), .autofocus = !site && !focusedOnce_, .inputAt = storeInputAt(repo_)});
    focusedOnce_ = true;
    name->setObjectName(QStringLiteral("site-name"));
    card->addWidget(name);

    addLandingSiteCodeAndKind(card, f);
    addLandingSitePosition(card, f);

    auto* pickButton = new QPushButton(materialIcon(QStringLiteral("map")), QStringLiteral("Pick on the map"));
    pickButton->setObjectName(QStringLiteral("site-pick"));
    connect(pickButton, &QPushButton::clicked, this, &LandingSiteEditor::pick);
    card->addWidget(pickButton);

    addLandingSiteRadiusAndElevation(card, f);
    addLandingSiteBase(card, f);
    addLandingSiteHospital(card, f);
    addLandingSiteNotes(card, f);
    addLandingSiteWarnings(card, f);
    return body;
}

// Chooses where the map starts: at the stored position when both halves are there, nowhere when
// the record lacks one, and at the page's starting point while there is no record. The callback
// holds the writer and the repo, not the page, so it does not need the page to be open still.
void LandingSiteEditor::pick()
{
    const SyncRecord* r = repo_.get(writer_->id());
    std::optional<GeoPoint> start = at_;
    if (r && r->real("lat") && r->real("lon")) start = GeoPoint{*r->real("lat"), *r->real("lon")};
    else if (r) start.reset();
    std::shared_ptr<LandingSiteWriter> writer = writer_;
    Repo& repo = repo_;
    GearMapPick::point(this, repo, QStringLiteral("Where is the landing site?"), start, [writer, &repo](std::optional<GeoPoint> p) {
        // No point was chosen, so nothing is written and a new site is not created.
        if (!p) return;
        // Both halves go in one write, so the record never holds a new latitude with an old
        // longitude. As a first write they replace the starting point.
        writer->set({{QStringLiteral("lat"), Json(p->lat)}, {QStringLiteral("lon"), Json(p->lon)}});
        SearchHistory::noteCoordinates(repo, QStringLiteral("landing site"), p->lat, p->lon, repo.wallMillis());
    });
}

namespace {

// Id and name are taken by value, because the coroutine goes on after remove() has returned and
// references to its temporaries would dangle. The page is held by a QPointer, since it can be
// destroyed while the question is open.
QCoro::Task<> landingSiteEditorRemove(QPointer<LandingSiteEditor> page, Repo& repo, QString id, QString name)
{
    const bool yes = co_await confirm(page, QStringLiteral("Delete ") + name + QStringLiteral("?"),
                                      QStringLiteral("Recorded flights keep their coordinates."), QStringLiteral("Delete"));
    if (!yes) co_return;
    repo.remove(LandingSite::recordType, id);
    // The deletion above goes ahead even if the page has closed meanwhile; only leaving the page
    // depends on it.
    if (page) popPage(page);
}

} // namespace

void LandingSiteEditor::remove()
{
    const SyncRecord* r = repo_.get(writer_->id());
    // A new site without a first write has no record, so there is nothing to ask about or delete.
    if (!r) return;
    landingSiteEditorRemove(this, repo_, writer_->id(), r->str(u"name").value_or(QString()));
}

// Without the right to manage sites, an existing site opens in the reading sheet with its
// overlaps, and a request for a new one does nothing. For an existing site the starting point has
// no effect, as the record's own position is used.
void editLandingSite(QWidget* from, Repo& repo, const std::optional<LandingSite>& site, std::optional<GeoPoint> at)
{
    if (!LandingSiteRules::canManage(repo)) {
        // The editor is only for those who manage sites, wherever it is opened from.
        if (site) showLandingSite(from, repo, *site, overlappingSites(*site, LandingSiteLookups::landingSites(repo)));
        return;
    }
    pushPage(from, new LandingSiteEditor(repo, site ? std::optional<QString>(site->id()) : std::nullopt, at));
}
