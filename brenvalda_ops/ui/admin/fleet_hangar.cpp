/*
 * Builds the hangar's headings and tiles and the editor pages for aircraft and simulators. A tile
 * pushes an editor with only the record's id, and the editor looks the record up again by that id.
 * Editors have no save step: each field, switch and list writes its own value to the repo through
 * patch. Handlers inside the editors keep a guarded repo pointer and copies of the id, because
 * they run long after the page was built. Both remove buttons go through fleetHangarRemove, which
 * asks first, then deletes the record and leaves the page.
 */
#include "ui/admin/fleet_hangar.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/admin/heli_type_editor.h"
#include "ui/admin/simulator_place.h"
#include "ui/theme/hud.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parameters are taken by value because this is a coroutine: it suspends while the dialogs are
// open, and references to the caller's strings could dangle by then.
QCoro::Task<> fleetHangarRemove(QPointer<QWidget> from, QPointer<Repo> repo, QString type, QString id, QString name, QString label,
                                QString detail)
{
    const bool ok = co_await confirmHangarRemoval(from, name, label, detail);
    // The repo is tested after the wait, not before, since it can be destroyed while the dialogs
    // are open.
    if (!ok || !repo) co_return;
    repo->remove(type, id);
    // The widget is tested again, in case it went away during the dialogs or the removal; there is
    // then no page to pop from.
    if (from) popPage(from);
}

// Both widgets get the same stretch, so they share the width evenly. The layout makes them
// children of the row, and the row itself has no parent until the caller adds it to a card.
QWidget* fleetHangarPair(QWidget* a, QWidget* b)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    return row;
}

// A text field writing one field of the record: trimmed, in capitals when asked.
AutoField* fleetHangarText(QPointer<Repo> store, QString type, QString id, const char* key, const QString& shown, const QString& label,
                           const QString& hint = {}, bool upper = false, int lines = 1)
{
    // The key is copied into a QString so that the write handler owns it. It also ends up in the
    // object name, as in "hangar-registration", so a page should have one field per key.
    const QString k = QString::fromLatin1(key);
    auto* f = new AutoField(
        shown,
        [store, type, id, k, upper](const QString& t) {
            // The patch names this field alone. With upper set, " i-abcd " is stored as "I-ABCD";
            // without it only the outer blanks go.
            if (store) store->patch(type, id, {{k, toJson(upper ? t.trimmed().toUpper() : t.trimmed())}});
        },
        {.label = label, .hint = hint, .lines = lines});
    f->setObjectName(QStringLiteral("hangar-") + k);
    return f;
}

ToggleSwitch* fleetHangarActive(QPointer<Repo> store, QString type, QString id, bool active)
{
    auto* s = new ToggleSwitch;
    s->setObjectName(QStringLiteral("hangar-active"));
    // The state is set before the handler is connected, so showing the stored value does not write
    // it back.
    s->setChecked(active);
    QObject::connect(s, &ToggleSwitch::toggled, s, [store, type, id](bool on) {
        if (store) store->patch(type, id, {{QStringLiteral("active"), on}});
    });
    return s;
}

} // namespace

// The count is turned into text once, so a changed list needs a new heading.
HangarHeading::HangarHeading(const QString& title, int count, const QString& icon, QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(icon, 20, palette().color(QPalette::Highlight)));
    auto* t = new QLabel(title.toUpper());
    t->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 2px;"));
    l->addWidget(t);
    auto* n = new QLabel(QString::number(count));
    n->setObjectName(QStringLiteral("hangar-count"));
    n->setProperty("muted", true);
    l->addWidget(n);
    l->addStretch();
}

namespace {

// The one action a tile runs on a tap, replacing any earlier one.
void hangarSetTap(TapArea* tile, std::function<void()> onTap)
{
    // This drops every connection to the tile's tapped signal, not just the one made here. Other
    // code that listens to tapped on such a tile loses its connection when the action is replaced.
    QObject::disconnect(tile, &TapArea::tapped, nullptr, nullptr);
    // An empty function leaves the tile without an action. The tile is also the context object, so
    // the connection ends with it.
    if (onTap) QObject::connect(tile, &TapArea::tapped, tile, std::move(onTap));
}

} // namespace

HangarAddTile::HangarAddTile(const QString& label, std::function<void()> onTap, QWidget* parent) : TapArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(92);
    // An action can be given here or later through setOnTap; both take the same route, and the
    // last one wins.
    hangarSetTap(this, std::move(onTap));
    auto* l = new QHBoxLayout(this);
    l->addStretch();
    l->addWidget(new IconLabel(QStringLiteral("add"), 24));
    l->addWidget(new QLabel(label));
    l->addStretch();
}

void HangarAddTile::setOnTap(std::function<void()> onTap) { hangarSetTap(this, std::move(onTap)); }

HangarTile::HangarTile(const QString& icon, const QString& title, const QStringList& lines, bool active, std::function<void()> onTap,
                       QWidget* parent)
    : TapArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    hangarSetTap(this, std::move(onTap));
    auto* l = new QHBoxLayout(this);
    // The active flag shows twice: in the icon's colour here and in the state line at the bottom.
    l->addWidget(new IconLabel(icon, 30, active ? Hud::cyan() : palette().color(QPalette::PlaceholderText)));
    auto* text = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("hangar-tile-title"));
    t->setStyleSheet(QStringLiteral("font-weight: 800;"));
    text->addWidget(t);
    // Blank lines are skipped, so callers can pass an empty string for a missing detail without
    // leaving a gap in the tile.
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) {
            auto* ll = new QLabel(line);
            ll->setProperty("muted", true);
            text->addWidget(ll);
        }
    auto* state = new QLabel(active ? QStringLiteral("● IN SERVICE") : QStringLiteral("● INACTIVE"));
    state->setStyleSheet(QStringLiteral("color: %1;").arg((active ? Hud::green() : Hud::amber()).name()));
    text->addWidget(state);
    l->addLayout(text, 1);
    l->addWidget(new IconLabel(QStringLiteral("chevron_right"), 20));
}

void HangarTile::setOnTap(std::function<void()> onTap) { hangarSetTap(this, std::move(onTap)); }

HangarTile* HangarTiles::aircraft(Repo& repo, const Aircraft& a)
{
    // Only parts with text are joined, so a record with just a model shows no stray space in front
    // of it.
    QStringList first;
    for (const QString& part : {a.record().str("manufacturer").value_or(QString()), a.model()})
        if (!part.trimmed().isEmpty()) first << part;
    // The base may be missing or unknown, in which case its line is passed empty and the tile
    // leaves it out.
    const auto base = Lookups::base(repo, a.record().str("baseId"));
    const QString id = a.id();
    auto* tile = new HangarTile(QStringLiteral("flight"), a.registration().isEmpty() ? QStringLiteral("New aircraft") : a.registration(),
                                {first.join(QLatin1Char(' ')), base ? base->name() : QString()}, a.active(), {});
    tile->setObjectName(QStringLiteral("aircraft-") + id);
    // The action is set after construction because it needs the tile's own pointer to push the
    // page. It holds the repo by reference, so the repo must outlive the tile; the id is copied,
    // as the record passed in may be gone by the time of the tap.
    tile->setOnTap([tile, &repo, id] { pushPage(tile, new AircraftEditor(repo, id)); });
    return tile;
}

HangarTile* HangarTiles::simulator(Repo& repo, const Simulator& s)
{
    // Model "AW169" with level "FFS level D" gives "AW169 · FFS level D"; if either is blank, the
    // other stands alone without a separator.
    QStringList first;
    for (const QString& part : {s.model(), s.level()})
        if (!part.trimmed().isEmpty()) first << part;
    QStringList second;
    for (const QString& part : {s.place(), s.icao()})
        if (!part.trimmed().isEmpty()) second << part;
    // A missing position is spelled out instead of left blank, so the tile shows that travel data
    // is incomplete.
    const auto position = s.position();
    const QString id = s.id();
    auto* tile = new HangarTile(QStringLiteral("view_in_ar"), s.label(),
                                {first.join(QStringLiteral(" · ")), second.join(QStringLiteral(" · ")),
                                 position ? formatPosition(*position) : QStringLiteral("Position not set")},
                                s.active(), {});
    tile->setObjectName(QStringLiteral("simulator-") + id);
    // As with the aircraft tile, the repo is held by reference and must outlive the tile.
    tile->setOnTap([tile, &repo, id] { pushPage(tile, new SimulatorEditor(repo, id)); });
    return tile;
}

AircraftEditor::AircraftEditor(Repo& repo, const QString& id, QWidget* parent)
    : FleetPage(
          repo, QStringLiteral("aircraft-editor"),
          [&repo, id](PageScaffold* scaffold) -> QWidget* {
              // The record is read when this function runs, not when the page object is requested,
              // so the fields start from what the repo holds at that moment.
              const auto a = HangarLookups::aircraft(repo, id);
              // A record that no longer exists gives a hint in place of the form, and none of the
              // writing fields is created.
              if (!a) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Aircraft not found"));
              }
              scaffold->setTitle(a->registration().isEmpty() ? QStringLiteral("Aircraft") : a->registration());
              QPointer<Repo> store(&repo);
              const QString type = Aircraft::recordType;
              auto* body = new PageBody(760);
              auto* card = new SectionCard(QStringLiteral("Aircraft"), {.icon = QStringLiteral("flight")});
              // The last argument turns on capitals, so the registration is stored in one spelling
              // however it is typed.
              card->addWidget(fleetHangarText(store, type, id, "registration", a->registration(), QStringLiteral("Registration"),
                                              QStringLiteral("I-ABCD"), true));
              card->addWidget(fleetHangarPair(
                  fleetHangarText(store, type, id, "manufacturer", a->record().str("manufacturer").value_or(QString()), QStringLiteral("Manufacturer")),
                  fleetHangarText(store, type, id, "model", a->model(), QStringLiteral("Type"))));
              auto* base = new QComboBox;
              base->setObjectName(QStringLiteral("hangar-base"));
              // Item 0 carries an empty id and stands for no base. It stays selected when the
              // record has no base or names one that is not in the list.
              base->addItem(QStringLiteral("No base"), QString());
              const auto storedBase = a->record().str("baseId");
              // Inactive bases are listed too; otherwise an aircraft kept at one would appear to
              // have no base.
              for (const Base& b : Lookups::bases(repo, {.includeInactive = true})) {
                  base->addItem(b.name(), b.id());
                  // The item was just appended, so its index is count() - 1: the second base sits
                  // at 2, because "No base" takes 0.
                  if (storedBase == b.id()) base->setCurrentIndex(base->count() - 1);
              }
              // activated is emitted for the user's choice only, so selecting the stored base
              // above does not cause a write.
              QObject::connect(base, &QComboBox::activated, base, [base, store, id] {
                  const QString v = base->currentData().toString();
                  // The empty id of item 0 is stored as null, not as an empty string.
                  if (store) store->patch(Aircraft::recordType, id, {{QStringLiteral("baseId"), v.isEmpty() ? Json(nullptr) : toJson(v)}});
              });
              card->addWidget(base);
              card->addWidget(fleetHangarText(store, type, id, "notes", a->record().str("notes").value_or(QString()), QStringLiteral("Notes"), {}, false, 3));
              auto* activeRow = fleetHangarPair(new QLabel(QStringLiteral("Active")), fleetHangarActive(store, type, id, a->active()));
              card->addWidget(activeRow);
              body->addWidget(card);
              auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove aircraft"));
              remove->setObjectName(QStringLiteral("hangar-remove"));
              // This is the text the user has to type, so it needs a fallback: nameMatches refuses
              // an empty name. For "I-ABCD", typing "iabcd" is enough, since case and punctuation
              // are ignored.
              const QString name = a->registration().isEmpty() ? QStringLiteral("AIRCRAFT") : a->registration();
              const QString label = a->label().isEmpty() ? QStringLiteral("this aircraft") : a->label();
              // The task is not awaited. QCoro starts it at once and it carries on after the click
              // handler returns, which is why it gets guarded pointers and copies.
              QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, id, name, label] {
                  fleetHangarRemove(QPointer<QWidget>(remove), store, Aircraft::recordType, id, name, label,
                                    QStringLiteral("The aircraft disappears from the Hangar. Documents already generated stay as they are."));
              });
              body->addWidget(remove);
              return body;
          },
          parent)
{
}

Json SimulatorEditor::coordinate(const QString& text)
{
    // Text that Numbers::parse rejects turns into null, the same value that the relink button
    // writes to clear a coordinate.
    const auto number = Numbers::parse(text);
    return number ? number->toJson() : Json(nullptr);
}

SimulatorEditor::SimulatorEditor(Repo& repo, const QString& id, QWidget* parent)
    : FleetPage(
          repo, QStringLiteral("simulator-editor"),
          [&repo, id](PageScaffold* scaffold) -> QWidget* {
              // As in the aircraft editor, the record is looked up by id on each run, and a
              // missing one yields only a hint.
              const auto s = HangarLookups::simulator(repo, id);
              if (!s) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Simulator not found"));
              }
              scaffold->setTitle(s->label());
              QPointer<Repo> store(&repo);
              const QString type = Simulator::recordType;
              // This helper refers to the local record, so it may be used while the form is being
              // built but not inside a signal handler.
              const auto str = [&s](const char* key) { return s->record().str(key).value_or(QString()); };
              auto* body = new PageBody(760);
              auto* card = new SectionCard(QStringLiteral("Simulator"), {.icon = QStringLiteral("view_in_ar")});
              card->addWidget(fleetHangarText(store, type, id, "name", str("name"), QStringLiteral("Name"), QStringLiteral("AW169 FFS")));
              card->addWidget(fleetHangarPair(
                  fleetHangarText(store, type, id, "model", s->model(), QStringLiteral("Type simulated"), QStringLiteral("AW169"), true),
                  fleetHangarText(store, type, id, "level", s->level(), QStringLiteral("Level"), QStringLiteral("FFS level D"))));
              card->addWidget(fleetHangarText(store, type, id, "operator", s->trainingCentre(), QStringLiteral("Training centre")));
              card->addWidget(fleetHangarText(store, type, id, "notes", str("notes"), QStringLiteral("Notes"), {}, false, 3));
              card->addWidget(fleetHangarPair(new QLabel(QStringLiteral("Active")), fleetHangarActive(store, type, id, s->active())));
              body->addWidget(card);

              auto* where = new SectionCard(QStringLiteral("Position"),
                                            {.subtitle = QStringLiteral("Where the simulator is, for travel planning."), .icon = QStringLiteral("place")});
              // The link tells a position entered for this simulator (override) from one taken
              // from elsewhere (linked). The button text, the relink button and the coordinate
              // line below all depend on which of the two is set.
              const auto link = s->positionLink();
              const QString simCentre = s->trainingCentre(), simAddress = s->address(), simPlace = s->place();
              // The place line appears once there is a position from either source, an address or
              // a city; a name or training centre alone is not enough.
              if (link.override || link.linked || !simAddress.isEmpty() || !str("city").isEmpty()) {
                  QStringList parts;
                  // The address joins the subtitle only when the training centre takes the title.
                  // Without a centre the address is the title itself and would otherwise appear
                  // twice.
                  if (!simCentre.isEmpty() && !simAddress.isEmpty()) parts.append(simAddress);
                  if (!simPlace.isEmpty()) parts.append(simPlace);
                  if (!s->icao().isEmpty()) parts.append(QStringLiteral("near ") + s->icao());
                  auto* placeLine = new QWidget;
                  auto* pl = new QHBoxLayout(placeLine);
                  pl->setContentsMargins(0, 0, 0, 0);
                  auto* pin = new QLabel;
                  pin->setPixmap(materialIcon(QStringLiteral("place")).pixmap(20, 20));
                  pl->addWidget(pin, 0, Qt::AlignTop);
                  auto* texts = new QVBoxLayout;
                  auto* title = new QLabel(!simCentre.isEmpty() ? simCentre : !simAddress.isEmpty() ? simAddress : simPlace);
                  title->setObjectName(QStringLiteral("sim-place-title"));
                  texts->addWidget(title);
                  if (!parts.isEmpty()) {
                      auto* sub = new QLabel(parts.join(QStringLiteral(" · ")));
                      sub->setObjectName(QStringLiteral("sim-place-subtitle"));
                      sub->setProperty("muted", true);
                      texts->addWidget(sub);
                  }
                  pl->addLayout(texts, 1);
                  where->addWidget(placeLine);
              }
              // Either kind of position counts as already chosen, so the button then offers a
              // change.
              auto* onMap = new QPushButton(materialIcon(QStringLiteral("pin_drop")),
                                            link.override || link.linked ? QStringLiteral("Change on the map") : QStringLiteral("Choose on the map"));
              onMap->setObjectName(QStringLiteral("sim-pick-on-map"));
              onMap->setProperty("filled", true);
              QObject::connect(onMap, &QPushButton::clicked, onMap, [onMap, store, id] {
                  if (store) SimulatorPlace::pick(onMap, *store, id);
              });
              where->addWidget(onMap);
              // This branch covers an own position or none at all. The else branch therefore runs
              // only with a linked position and no override, which is what makes reading
              // link.linked there valid.
              if (link.override || !link.linked) {
                  if (link.canRelink()) {
                      auto* relink = new QPushButton(materialIcon(QStringLiteral("link")),
                                                     QStringLiteral("Follow the position of ") + s->icao().toUpper() + QStringLiteral(" again"));
                      relink->setObjectName(QStringLiteral("sim-relink"));
                      QObject::connect(relink, &QPushButton::clicked, relink, [store, id] {
                          // Both coordinates are cleared in a single patch, so the record is not
                          // written with only one of the pair.
                          if (store) store->patch(Simulator::recordType, id, {{QStringLiteral("lat"), nullptr}, {QStringLiteral("lon"), nullptr}});
                      });
                      where->addWidget(relink);
                  }
              } else {
                  // Four decimals are always shown, so a latitude of 45.727 reads "45.7270".
                  auto* linked = new QLabel(QStringLiteral("%1, %2").arg(link.linked->lat, 0, 'f', 4).arg(link.linked->lon, 0, 'f', 4));
                  linked->setObjectName(QStringLiteral("sim-linked"));
                  linked->setToolTip(QStringLiteral("Nearest airport"));
                  where->addWidget(linked);
              }
              // The id is part of the section's key, so each simulator has its own.
              auto* byHand = new CollapsibleSection(QStringLiteral("sim-by-hand-") + id, QStringLiteral("Address and coordinates by hand"));
              byHand->addWidget(fleetHangarText(store, type, id, "address", s->address(), QStringLiteral("Address")));
              byHand->addWidget(fleetHangarPair(fleetHangarText(store, type, id, "city", str("city"), QStringLiteral("City")),
                                                fleetHangarText(store, type, id, "country", s->country(), QStringLiteral("Country"))));
              byHand->addWidget(fleetHangarText(store, type, id, "icao", s->icao(), QStringLiteral("Nearest airport (ICAO)"), QStringLiteral("LIMC"), true));
              // This builder captures by reference and is called only while the form is being
              // built. The write handler inside it outlives the build and so copies the guarded
              // repo pointer, the id and the key.
              const auto coordinateField = [&](const char* key, const QString& label, const QString& hint) {
                  const QString k = QString::fromLatin1(key);
                  const auto v = s->record().real(key);
                  // A coordinate that is not stored gives an empty field, not 0, which would be a
                  // real place on the equator or prime meridian. Up to 12 significant digits are
                  // shown and trailing zeros dropped, so 45.7270 appears as "45.727".
                  auto* f = new AutoField(v ? QString::number(*v, 'g', 12) : QString(),
                                          [store, id, k](const QString& t) {
                                              if (!store) return;
                                              store->patch(Simulator::recordType, id, {{k, coordinate(t)}});
                                              // noteCoordinates receives the repo and the id but
                                              // not the typed value, so it comes after the patch.
                                              // It also runs when the text was turned into null.
                                              SimulatorPlace::noteCoordinates(*store, id);
                                          },
                                          {.label = label, .hint = hint, .keyboard = KeyboardKind::decimal});
                  f->setObjectName(QStringLiteral("hangar-") + k);
                  return f;
              };
              byHand->addWidget(fleetHangarPair(coordinateField("lat", QStringLiteral("Latitude"), QStringLiteral("45.7270")),
                                                coordinateField("lon", QStringLiteral("Longitude"), QStringLiteral("8.6290"))));
              // This shows the position the simulator ends up with, which need not come from the
              // two fields above.
              if (const auto p = s->position()) byHand->addWidget(new QLabel(formatPosition(*p)));
              where->addWidget(byHand);
              body->addWidget(where);

              auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove simulator"));
              remove->setObjectName(QStringLiteral("hangar-remove"));
              // The text to type is the model, while the question names the simulator by its
              // label. A simulator without a model asks for "SIMULATOR", so the field never
              // expects an empty name.
              const QString name = s->model().isEmpty() ? QStringLiteral("SIMULATOR") : s->model();
              const QString label = s->label();
              // The button serves as the guarded widget: it is the parent for the dialogs and the
              // place from which the page is popped afterwards.
              QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, id, name, label] {
                  fleetHangarRemove(QPointer<QWidget>(remove), store, Simulator::recordType, id, name, label,
                                    QStringLiteral("The simulator disappears from the Hangar."));
              });
              body->addWidget(remove);
              return body;
          },
          parent)
{
}
