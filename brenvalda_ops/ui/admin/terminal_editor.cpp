/*
 * Builds the page of one check-in terminal: its main data, location picture and position, fuel
 * tanks and removal. For each build the terminal is looked up, the rights of the signed-in person
 * are worked out once, and the cards are made from both. The text fields and the switch share one
 * write callback that patches a single key of the record; the picture, the map pick, the tanks and
 * the removal have their own paths. The handlers hold ids and a QPointer to the Repo, because the
 * terminal read for a build does not outlive it.
 */
#include "ui/admin/terminal_editor.h"

#include "flight/fuel_tanks.h"
#include "line/line_terminal.h"
#include "model/base.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/fuel/base_tanks.h"
#include "ui/fuel/tank_row.h"
#include "ui/map/pick_on_map.h"
#include "ui/terminal/terminal_photo.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"
#include "model/number.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the fewest digits that read back as the same number, so 45.727 shows as "45.727" and
// showing a value loses nothing. The C locale keeps the decimal point whatever the language of the
// device.
QString terminalEditorNumber(double v) { return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest); }

// The parameters are taken by value because the coroutine goes on after the click handler that
// started it has returned.
QCoro::Task<> terminalEditorPickPhoto(QPointer<QWidget> from, QPointer<Repo> repo, QString id)
{
    const std::optional<QString> blob = co_await pickAndStorePhoto(from, *repo);
    // Without a stored picture the record is left alone. The Repo is tested again because it may
    // have gone while the person was choosing.
    if (!blob || !repo) co_return;
    repo->patch(LineTerminal::recordType, id, LineTerminal::manualPhoto(*blob));
}

QWidget* terminalEditorRow(const QString& icon, const QString& text, const QString& name)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(icon, 20, {}, row));
    auto* l = new QLabel(text, row);
    // The name goes on the label and not on the row, so a search by that name finds the text
    // itself.
    l->setObjectName(name);
    h->addWidget(l, 1);
    return row;
}

using TerminalEditorWrite = std::function<void(const QString& key, Json value)>;

// What the signed-in person may change on the page, decided once before it is built.
struct TerminalEditorRights {
    // Opens the fields, the picture buttons, the position, new tanks and the removal. Without it
    // the same cards are shown for reading.
    bool manage = false;
    // Passed on to each TankRow. It is separate from manage, so a person may have it without being
    // able to add a tank.
    bool recordFuel = false;

    static TerminalEditorRights of(const Repo& repo)
    {
        const std::optional<Person> me = repo.signedInPerson();
        return {.manage = BaseRules::canManage(me), .recordFuel = FuelRules::canReadTanks(me)};
    }
};

// Name, phone and whether the terminal is in use; shown only to those who may not change them.
QWidget* terminalEditorMainCard(const LineTerminal& terminal, const TerminalEditorRights& rights, const TerminalEditorWrite& write)
{
    const SyncRecord& rec = terminal.record();
    const QString name = rec.str("name").value_or(QString());
    auto* card = new SectionCard(QStringLiteral("Terminal"),
                                 {.subtitle = QStringLiteral("A check-in point of the line flights, apart from the bases."), .icon = QStringLiteral("door_front")});
    card->setObjectName(QStringLiteral("terminal-section"));
    const QString phone = rec.str("phone").value_or(QString()).trimmed();
    // The return inside this branch keeps the input fields below from being made at all, so there
    // is no disabled field to guard. An empty phone gets no row.
    if (!rights.manage) {
        card->addWidget(terminalEditorRow(QStringLiteral("badge"), name, QStringLiteral("terminal-name-text")));
        if (!phone.isEmpty()) card->addWidget(terminalEditorRow(QStringLiteral("phone"), phone, QStringLiteral("terminal-phone-text")));
        return card;
    }
    // The name is stored trimmed, and an emptied field stores empty text; the phone below stores
    // null in that case.
    auto* n = new AutoField(name, [write](const QString& t) { write(QStringLiteral("name"), toJson(t.trimmed())); }, {.label = QStringLiteral("Name")});
    n->setObjectName(QStringLiteral("terminal-name"));
    card->addWidget(n);
    auto* p = new AutoField(phone,
                            [write](const QString& t) {
                                const QString v = t.trimmed();
                                // A phone of spaces only trims to nothing and is stored as null,
                                // so the record holds either a real text or no phone.
                                write(QStringLiteral("phone"), v.isEmpty() ? Json(nullptr) : toJson(v));
                            },
                            {.label = QStringLiteral("Terminal phone number"), .hint = QStringLiteral("+39 ..."), .keyboard = KeyboardKind::phone});
    p->setObjectName(QStringLiteral("terminal-phone"));
    card->addWidget(p);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("Active"), row), 1);
    auto* active = new ToggleSwitch(row);
    active->setObjectName(QStringLiteral("terminal-active"));
    // The state is set before the handler is connected. In the other order, building the page for
    // an active terminal could itself write to the record.
    active->setChecked(terminal.active());
    QObject::connect(active, &ToggleSwitch::toggled, active, [write](bool on) { write(QStringLiteral("active"), on); });
    h->addWidget(active);
    card->addWidget(row);
    return card;
}

QWidget* terminalEditorPhotoButtons(QPointer<Repo> store, const LineTerminal& terminal, QWidget* parent)
{
    const QString id = terminal.id();
    const QString name = terminal.name();
    // A missing photo and an empty one count the same: the button then says "Add picture" and
    // there is none for removal.
    const bool hasPhoto = !terminal.record().str("photo").value_or(QString()).isEmpty();
    auto* buttons = new QWidget(parent);
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* pick = new QPushButton(materialIcon(QStringLiteral("add_photo_alternate")), hasPhoto ? QStringLiteral("Replace picture") : QStringLiteral("Add picture"), buttons);
    pick->setObjectName(QStringLiteral("terminal-photo-pick"));
    // The button is handed over as a QPointer, since a rebuild of the page may delete it while the
    // picture is being chosen.
    QObject::connect(pick, &QPushButton::clicked, pick, [pick, store, id] { terminalEditorPickPhoto(QPointer<QWidget>(pick), store, id); });
    bl->addWidget(pick);
    if (hasPhoto) {
        auto* remove = new QPushButton(QStringLiteral("Remove picture"), buttons);
        remove->setObjectName(QStringLiteral("terminal-photo-remove"));
        QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, id, name] {
            // The inner callback runs only after the question is answered, so it holds the Repo
            // and the id but not the button. manualPhoto without a blob gives the fields that take
            // the picture away.
            AdminEdit::confirmRemoval(QPointer<QWidget>(remove), QStringLiteral("Remove the picture of ") + name + QStringLiteral("?"),
                                      QStringLiteral("This cannot be undone here."), [store, id] {
                                          if (store) store->patch(LineTerminal::recordType, id, LineTerminal::manualPhoto(std::nullopt));
                                      });
        });
        bl->addWidget(remove);
    }
    bl->addStretch();
    return buttons;
}

// The position, typed or picked on the map.
void terminalEditorPosition(Repo& repo, const LineTerminal& terminal, SectionCard* picture, const TerminalEditorWrite& write)
{
    QPointer<Repo> store(&repo);
    const QString id = terminal.id();
    const SyncRecord& rec = terminal.record();
    auto* coords = new QWidget(picture);
    auto* cl = new QHBoxLayout(coords);
    cl->setContentsMargins(0, 0, 0, 0);
    // Both coordinates get the same field. Each handler copies its key and writes that key alone,
    // so typing a latitude leaves the longitude as it is.
    for (const QString& key : {QStringLiteral("lat"), QStringLiteral("lon")}) {
        const std::optional<double> v = rec.real(key);
        auto* f = new AutoField(v ? terminalEditorNumber(*v) : QString(),
                                [write, key](const QString& t) {
                                    const std::optional<double> n = Numbers::parseReal(t);
                                    // Text that is not a number, "abc" for example, stores null
                                    // and so clears the coordinate. Unlike for a simulator,
                                    // nothing is added to the recent searches here.
                                    write(key, n ? Json(*n) : Json(nullptr));
                                },
                                {.label = key == u"lat" ? QStringLiteral("Latitude") : QStringLiteral("Longitude"), .hint = QStringLiteral("optional"),
                                 .keyboard = KeyboardKind::decimal},
                                coords);
        // The stored value is part of the object name: 45.727 gives "terminal-lat-45.727" and a
        // missing latitude "terminal-lat-". A lookup by name must therefore know the value, and a
        // field built after a change has another name.
        f->setObjectName(QStringLiteral("terminal-") + key + u'-' + (v ? terminalEditorNumber(*v) : QString()));
        cl->addWidget(f, 1);
    }
    picture->addWidget(coords);
    const std::optional<double> lat = rec.real("lat"), lon = rec.real("lon");
    // The map starts from the terminal only when both coordinates are stored; one alone is no
    // point. The value is fixed when the page is built.
    const std::optional<GeoPoint> start = lat && lon ? std::optional(GeoPoint{*lat, *lon}) : std::nullopt;
    // A pick writes latitude and longitude in one patch, so the record does not pass through a
    // state with one new and one old value. The address and the name of the picked place are not
    // used.
    auto* mapPick = pickOnMapButton(
        repo, [name = rec.str("name").value_or(QString())] { return QStringLiteral("Where is ") + name + u'?'; }, [start] { return start; },
        [store, id](const PickedPlace& place) {
            if (store)
                store->patch(LineTerminal::recordType, id,
                             {{QStringLiteral("lat"), Json(place.point.lat)}, {QStringLiteral("lon"), Json(place.point.lon)}});
        },
        picture);
    mapPick->setObjectName(QStringLiteral("terminal-pick-on-map"));
    picture->addWidget(mapPick);
}

QWidget* terminalEditorPictureCard(Repo& repo, const LineTerminal& terminal, const std::shared_ptr<ApiClient>& client,
                                   const TerminalEditorRights& rights, const TerminalEditorWrite& write)
{
    auto* picture = new SectionCard(QStringLiteral("Location picture"),
                                    {.subtitle = QStringLiteral("Shown in the Terminal tab. Without a picture, a map of the position is shown if one is set."),
                                     .icon = QStringLiteral("photo")});
    picture->setObjectName(QStringLiteral("terminal-picture"));
    // The picture is shown whatever the rights are; only the controls that change it or the
    // position depend on manage.
    picture->addWidget(new TerminalPhoto(repo, client, terminal, 180, picture));
    if (rights.manage) {
        picture->addWidget(terminalEditorPhotoButtons(&repo, terminal, picture));
        terminalEditorPosition(repo, terminal, picture, write);
    }
    return picture;
}

QWidget* terminalEditorTanksCard(Repo& repo, const QString& id, const TerminalEditorRights& rights)
{
    QPointer<Repo> store(&repo);
    auto* tanks = new SectionCard(QStringLiteral("Fuel tanks"), {.subtitle = QStringLiteral("Optional: only terminals with a fuel station have tanks."),
                                                                 .icon = QStringLiteral("propane_tank")});
    tanks->setObjectName(QStringLiteral("terminal-tanks"));
    // The tanks are found by the terminal's own id, the same id that is handed to editTank for a
    // new one.
    const QList<FuelTank> list = FuelTankLookups::fuelTanks(repo, id);
    if (list.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No tanks"), tanks);
        none->setObjectName(QStringLiteral("terminal-no-tanks"));
        none->setProperty("muted", true);
        tanks->addWidget(none);
    }
    for (const FuelTank& t : list) tanks->addWidget(new TankRow(repo, FuelTankLookups::tankLevel(repo, t), rights.recordFuel, tanks));
    if (rights.manage) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a tank"), tanks);
        add->setObjectName(QStringLiteral("terminal-add-tank"));
        QObject::connect(add, &QPushButton::clicked, add, [add, store, id] {
            // No tank is passed, which marks this as a new one and not the edit of a tank in the
            // list.
            if (store) editTank(add, *store, id, std::nullopt);
        });
        tanks->addWidget(add);
    }
    return tanks;
}

QWidget* terminalEditorBody(Repo& repo, const LineTerminal& terminal, const std::shared_ptr<ApiClient>& client)
{
    const TerminalEditorRights rights = TerminalEditorRights::of(repo);
    QPointer<Repo> store(&repo);
    const QString id = terminal.id();
    // The callback is copied into each field's handler and so lives as long as they do; it holds
    // the id and a guarded Repo and no reference to the terminal. A write after the Repo is gone
    // does nothing.
    const TerminalEditorWrite write = [store, id](const QString& key, Json value) {
        if (store) store->patch(LineTerminal::recordType, id, {{key, std::move(value)}});
    };
    auto* body = new PageBody(720);
    body->addWidget(terminalEditorMainCard(terminal, rights, write));
    body->addWidget(terminalEditorPictureCard(repo, terminal, client, rights, write));
    body->addWidget(terminalEditorTanksCard(repo, id, rights));
    if (rights.manage) {
        AdminEdit::addRemoveButton(body, QStringLiteral("terminal-remove"), QStringLiteral("Remove terminal"),
                                   QStringLiteral("Remove ") + terminal.name() + u'?',
                                   QStringLiteral("The terminal disappears from the Base tab and the Terminal tab. Its tanks stay unused."),
                                   repo, LineTerminal::recordType, id);
    }
    // The stretch must be added last: it takes the spare height under the cards, which keeps them
    // together at the top.
    body->columnLayout()->addStretch();
    return body;
}

} // namespace

TerminalEditor::TerminalEditor(Repo& repo, const QString& terminalId, std::shared_ptr<ApiClient> client, QWidget* parent)
    : AdminEditPage(
          repo, QStringLiteral("terminal-editor"),
          [&repo, terminalId, client](PageScaffold* scaffold) -> QWidget* {
              // Looking the terminal up inside the builder makes a rebuild show the current
              // record, or the hint once it is gone. The captured client shares ownership, so it
              // lives as long as the builder, while repo is only a reference and must outlive the
              // page.
              const std::optional<LineTerminal> terminal = LineTerminalLookups::terminal(repo, terminalId);
              if (!terminal) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Terminal not found"));
              }
              scaffold->setTitle(terminal->name());
              return terminalEditorBody(repo, *terminal, client);
          },
          {}, parent)
{
}
