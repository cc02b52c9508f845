/*
 * Builds the hangar page on which one simulator is edited. The page hands a builder to FleetPage;
 * each run looks the simulator up by id and lays out a main card, a position card and a remove
 * button. There is no save button here: the controls get the Repo with the record's type and id
 * and write through them. The simulator read for a run is a local of the builder, so the handlers
 * keep copies of its id and texts, plus a QPointer to the Repo that reads null once the Repo is
 * gone.
 */
#include "ui/admin/simulator_editor.h"

#include "flight/flight_log.h"
#include "model/hangar.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/admin/hangar_fields.h"
#include "ui/admin/simulator_place.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

Json SimulatorEditor::coordinate(const QString& text)
{
    // Text that does not parse gives JSON null and no error. simulatorEditorCoordinate patches the
    // result straight in, so an unreadable latitude clears the stored one.
    const auto number = Numbers::parse(text);
    return number ? number->toJson() : Json(nullptr);
}

namespace {

// A field the record does not hold reads as empty text, so the inputs and the test on the city
// need no separate case for a missing value.
QString simulatorEditorText(const Simulator& s, const char* key) { return s.record().str(key).value_or(QString()); }

// Each text field is bound to one key of the record through the type and the id. The training
// centre is stored under the key "operator", which SimulatorPlace::patchFor writes too, so both
// places must keep the same key.
QWidget* simulatorEditorMainCard(QPointer<Repo> store, const Simulator& s)
{
    const QString type = Simulator::recordType;
    const QString id = s.id();
    auto* card = new SectionCard(QStringLiteral("Simulator"), {.icon = QStringLiteral("view_in_ar")});
    card->addWidget(HangarFields::text(store, type, id, "name", simulatorEditorText(s, "name"), QStringLiteral("Name"), QStringLiteral("AW169 FFS")));
    card->addWidget(HangarFields::pair(
        HangarFields::text(store, type, id, "model", s.model(), QStringLiteral("Type simulated"), QStringLiteral("AW169"), true),
        HangarFields::text(store, type, id, "level", s.level(), QStringLiteral("Level"), QStringLiteral("FFS level D"))));
    card->addWidget(HangarFields::text(store, type, id, "operator", s.trainingCentre(), QStringLiteral("Training centre")));
    card->addWidget(HangarFields::text(store, type, id, "notes", simulatorEditorText(s, "notes"), QStringLiteral("Notes"), {}, false, 3));
    card->addWidget(HangarFields::pair(new QLabel(QStringLiteral("Active")), HangarFields::active(store, type, id, s.active())));
    return card;
}

// The place as known: the centre or address, with the place and the nearest airport under it.
QWidget* simulatorEditorPlaceLine(const Simulator& s)
{
    const QString simCentre = s.trainingCentre(), simAddress = s.address(), simPlace = s.place();
    QStringList parts;
    // The address goes to the second line only when the training centre takes the title; without a
    // centre the address is the title and would show twice. With centre "Alpha", address "Via Roma
    // 1", place "Milan" and airport LIMC the title is "Alpha" and the line under it "Via Roma 1 ·
    // Milan · near LIMC".
    if (!simCentre.isEmpty() && !simAddress.isEmpty()) parts.append(simAddress);
    if (!simPlace.isEmpty()) parts.append(simPlace);
    if (!s.icao().isEmpty()) parts.append(QStringLiteral("near ") + s.icao());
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
    return placeLine;
}

AutoField* simulatorEditorCoordinate(QPointer<Repo> store, const Simulator& s, const char* key, const QString& label, const QString& hint)
{
    const QString k = QString::fromLatin1(key);
    const auto v = s.record().real(key);
    // Twelve significant digits show a coordinate without the tail of its binary form: 45.727
    // shows as "45.727". A missing value gives an empty field, while a stored 0 shows as "0",
    // because the optional is tested and not the number.
    auto* f = new AutoField(v ? QString::number(*v, 'g', 12) : QString(),
                            [store, id = s.id(), k](const QString& t) {
                                if (!store) return;
                                // The patch comes first because noteCoordinates reads the pair
                                // back from the Repo; in the other order it would note the values
                                // from before the edit. While the other coordinate is missing,
                                // nothing is noted.
                                store->patch(Simulator::recordType, id, {{k, SimulatorEditor::coordinate(t)}});
                                SimulatorPlace::noteCoordinates(*store, id);
                            },
                            {.label = label, .hint = hint, .keyboard = KeyboardKind::decimal});
    f->setObjectName(QStringLiteral("hangar-") + k);
    return f;
}

QWidget* simulatorEditorByHand(QPointer<Repo> store, const Simulator& s)
{
    const QString type = Simulator::recordType;
    const QString id = s.id();
    auto* byHand = new CollapsibleSection(QStringLiteral("sim-by-hand-") + id, QStringLiteral("Address and coordinates by hand"));
    byHand->addWidget(HangarFields::text(store, type, id, "address", s.address(), QStringLiteral("Address")));
    byHand->addWidget(HangarFields::pair(HangarFields::text(store, type, id, "city", simulatorEditorText(s, "city"), QStringLiteral("City")),
                                         HangarFields::text(store, type, id, "country", s.country(), QStringLiteral("Country"))));
    byHand->addWidget(HangarFields::text(store, type, id, "icao", s.icao(), QStringLiteral("Nearest airport (ICAO)"), QStringLiteral("LIMC"), true));
    byHand->addWidget(HangarFields::pair(simulatorEditorCoordinate(store, s, "lat", QStringLiteral("Latitude"), QStringLiteral("45.7270")),
                                         simulatorEditorCoordinate(store, s, "lon", QStringLiteral("Longitude"), QStringLiteral("8.6290"))));
    // The label shows the position as it was when the page was built and is left out while the
    // simulator has none.
    if (const auto p = s.position()) byHand->addWidget(new QLabel(formatPosition(*p)));
    return byHand;
}

// Where the simulator is, for travel planning: picked on the map, linked to its airport, or typed.
QWidget* simulatorEditorPositionCard(QPointer<Repo> store, const Simulator& s)
{
    const QString id = s.id();
    auto* where = new SectionCard(QStringLiteral("Position"),
                                  {.subtitle = QStringLiteral("Where the simulator is, for travel planning."), .icon = QStringLiteral("place")});
    const auto link = s.positionLink();
    // A position, own or linked, an address or a city brings up the place line. A training centre
    // or a country by itself does not.
    if (link.override || link.linked || !s.address().isEmpty() || !simulatorEditorText(s, "city").isEmpty()) where->addWidget(simulatorEditorPlaceLine(s));
    auto* onMap = new QPushButton(materialIcon(QStringLiteral("pin_drop")),
                                  link.override || link.linked ? QStringLiteral("Change on the map") : QStringLiteral("Choose on the map"));
    onMap->setObjectName(QStringLiteral("sim-pick-on-map"));
    onMap->setProperty("filled", true);
    // The button is also the context of the connection, so the connection ends with it.
    // SimulatorPlace::pick is a coroutine that starts at once and runs on after this handler
    // returns; it writes to the Repo itself, so there is no result to handle here.
    QObject::connect(onMap, &QPushButton::clicked, onMap, [onMap, store, id] {
        if (store) SimulatorPlace::pick(onMap, *store, id);
    });
    where->addWidget(onMap);
    // With an override, or with no linked airport, the page offers at most the way back to the
    // airport's position. In the other case link.linked is certain to be set, which the else
    // branch relies on when it dereferences it.
    if (link.override || !link.linked) {
        if (link.canRelink()) {
            auto* relink = new QPushButton(materialIcon(QStringLiteral("link")),
                                           QStringLiteral("Follow the position of ") + s.icao().toUpper() + QStringLiteral(" again"));
            relink->setObjectName(QStringLiteral("sim-relink"));
            QObject::connect(relink, &QPushButton::clicked, relink, [store, id] {
                // Following the airport again means holding no coordinates of one's own, so both
                // are set to null in a single patch. The airport code is left as it is, since it
                // names the position to follow.
                if (store) store->patch(Simulator::recordType, id, {{QStringLiteral("lat"), nullptr}, {QStringLiteral("lon"), nullptr}});
            });
            where->addWidget(relink);
        }
    } else {
        // Four decimals are about 11 metres of latitude: 45.72701 shows as 45.7270. Only the label
        // is rounded, not the stored value.
        auto* linked = new QLabel(QStringLiteral("%1, %2").arg(link.linked->lat, 0, 'f', 4).arg(link.linked->lon, 0, 'f', 4));
        linked->setObjectName(QStringLiteral("sim-linked"));
        linked->setToolTip(QStringLiteral("Nearest airport"));
        where->addWidget(linked);
    }
    where->addWidget(simulatorEditorByHand(store, s));
    return where;
}

QWidget* simulatorEditorBody(Repo& repo, const Simulator& s)
{
    QPointer<Repo> store(&repo);
    auto* body = new PageBody(760);
    body->addWidget(simulatorEditorMainCard(store, s));
    body->addWidget(simulatorEditorPositionCard(store, s));
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove simulator"));
    remove->setObjectName(QStringLiteral("hangar-remove"));
    // The fixed word stands in for an empty model, so the text handed to HangarFields::remove is
    // not blank.
    const QString name = s.model().isEmpty() ? QStringLiteral("SIMULATOR") : s.model();
    QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, id = s.id(), name, label = s.label()] {
        HangarFields::remove(QPointer<QWidget>(remove), store, Simulator::recordType, id, name, label,
                             QStringLiteral("The simulator disappears from the Hangar."));
    });
    body->addWidget(remove);
    return body;
}

} // namespace

SimulatorEditor::SimulatorEditor(Repo& repo, const QString& id, QWidget* parent)
    : FleetPage(
          repo, QStringLiteral("simulator-editor"),
          [&repo, id](PageScaffold* scaffold) -> QWidget* {
              // The lookup is inside the builder, so a rebuild shows the current record, and a
              // simulator that is gone gives an empty title and the hint. repo is captured by
              // reference and must outlive the page; id is copied because the constructor's
              // argument may not.
              const auto s = HangarLookups::simulator(repo, id);
              if (!s) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Simulator not found"));
              }
              scaffold->setTitle(s->label());
              return simulatorEditorBody(repo, *s);
          },
          parent)
{
}
