/*
 * Shows one mission sheet as a form and builds a sheet from it again after a change. Texts live in
 * the edits, the chosen type, code and intervention in members, and position and marks in the map
 * controller; value() gathers them all. Typing outside the patients field only reports through
 * changed(), while tiles and row buttons go through set(), which also redraws. Changes of the
 * controller, whether from this form or from the operational map, end in the same redraw and
 * report. Picks that wait for the person check afterwards that the form is still there.
 */
#include "ui/mission/mission_fields.h"

#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/repo.h"
#include "ui/comms/position_card.h"
#include "ui/mission/mission_edit.h"
#include "ui/mission/mission_edit_result_value.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_host.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/mission/mission_map_view.h"
#include "ui/mission/mission_positions.h"
#include "ui/mission/mission_type_icon.h"
#include "ui/mission/pick_tile.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/help_corner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/section_card.h"
#include "util/owned_coroutine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// One further landing site or hospital. The struct is plain heap memory listed in landings_ or
// hospitals_, while its widgets belong to the widget tree, so a removal has to free both.
struct MissionFields::TextRow {
    QWidget* widget;
    QLineEdit* edit;
};
// One further position. The label text lives in its edit, but no widget holds the position, so it
// is kept here and the menu button's icon shows whether there is one.
struct MissionFields::StopRow {
    QWidget* widget;
    QLineEdit* label;
    std::optional<ChatPosition> position;
    QToolButton* menu;
};
// One contact. A row with both texts blank stays on screen, but value() leaves it out.
struct MissionFields::ContactRow {
    QWidget* widget;
    QLineEdit* name;
    QLineEdit* phone;
};

namespace {

QLabel* missionHeading(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f = scaledFont(f, 1.15);
    l->setFont(f);
    return l;
}

// The box may contain the very tile whose click is being handled, so widgets are hidden at once
// and deleted later from the event loop. A layout item does not own its widget, which is why the
// item is deleted separately.
void missionClear(QWidget* box)
{
    QLayout* layout = box->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Rows are named by their place, so a removal renames the rows after it: the names stay unique
// and a new row's name is its place too.
template <class Row, class Named>
void missionRenumber(const QList<Row*>& rows, const QString& prefix, Named named)
{
    // With rows 0, 1 and 2, removing row 1 turns row 2 into row 1; the next row added takes its
    // number from the list size, which is 2 again.
    for (qsizetype i = 0; i < rows.size(); ++i) named(rows[i])->setObjectName(prefix + QString::number(i));
}

} // namespace

// Blanks around the number are ignored, so " 4 " gives 4. An empty text, "4a" or "4.5" gives none
// and not 0, which keeps an unknown count apart from zero patients.
std::optional<int> MissionFields::wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// Takes the first that is not empty of name, address and coordinates, so that even a bare point on
// the map gives the field a text.
QString MissionFields::pickedName(const PickedPlace& place)
{
    QString name = place.name;
    if (name.isEmpty()) name = place.address;
    if (name.isEmpty()) name = GeoFormats::format(place.point, GeoFormat::ddm);
    return MissionPositions::cutLabel(name);
}

// The order counts: the controller and the edits exist before the sections that place them, and
// all boxes exist before rebuild() fills them. Building the form calls rebuild() but not
// onChange_, so a mission that is merely opened does not become a draft in the page.
MissionFields::MissionFields(Repo& repo, const CocMission& start, std::function<void(const CocMission&)> onChange,
                             MissionFieldsOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), start_(start), onChange_(std::move(onChange)), options_(std::move(options)),
      type_(start.type), priority_(start.priority), kind_(start.kind)
{
    setObjectName(QStringLiteral("mission-fields"));
    map_ = new MissionMapController(start.marks, start.position, this);
    const auto edit = [](const QString& text) {
        auto* e = new QLineEdit(text);
        return e;
    };
    // A missing count shows as an empty field, a count of 0 as "0".
    patients_ = edit(start.patients ? QString::number(*start.patients) : QString());
    town_ = edit(start.town);
    place_ = edit(start.place);
    landing_ = edit(start.landingSite);
    hospital_ = edit(start.hospital);
    reference_ = edit(start.reference);
    notes_ = new QPlainTextEdit(start.notes);
    scheda_ = edit(start.schedaNumber);
    ocDoctor_ = edit(start.ocDoctor);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(positionSection());
    auto* where = new QVBoxLayout;
    field(QStringLiteral("mission-town"), QStringLiteral("Town"), QStringLiteral("location_city"), town_, where);
    field(QStringLiteral("mission-place"), QStringLiteral("Place"), QStringLiteral("place"), place_, where);
    v->addLayout(where);
    v->addWidget(many(landing_, landings_, QStringLiteral("Landing site"), QStringLiteral("Add a landing site"), QStringLiteral("flight_land"), false));
    v->addWidget(many(hospital_, hospitals_, QStringLiteral("Destination hospital"), QStringLiteral("Add a hospital"),
                      QStringLiteral("local_hospital"), true));
    addChoiceBoxes(v);
    v->addWidget(contactsSection());
    // The rows also take in the older single contacts. value() returns them all as contactList,
    // and the page's merge then removes the old members once that list is written. The rows need
    // contactsLayout_, so this follows contactsSection().
    for (const MissionContact& c : start.allContacts()) addContactRow(c.name, c.phone);
    buildDocFields();
    docHost_ = new QVBoxLayout;
    v->addLayout(docHost_);

    // Position and marks are changed through the controller, so this one connection serves the
    // search, the pick buttons, the remove buttons and the result of the operational map.
    connect(map_, &MissionMapController::changed, this, [this] {
        rebuild();
        changed();
    });
    connect(&MissionEdit::of(repo_).result(), &MissionEditResultValue::changed, this, &MissionFields::editApplied);
    // A result may have been published before this form was connected, and its signal is not
    // repeated. The look at it waits for the event loop, so the creator has finished by then: the
    // page has already noted what the fields held at opening, and the drawn marks count as an
    // edit.
    QTimer::singleShot(0, this, &MissionFields::editApplied);
    rebuild();
}

// The boxes of the intervention, the patients, the type and the colour code, filled by rebuild().
void MissionFields::addChoiceBoxes(QVBoxLayout* v)
{
    v->addWidget(missionHeading(QStringLiteral("Intervention")));
    kindBox_ = new QWidget;
    new FlowLayout(kindBox_, 6, 6);
    v->addWidget(kindBox_);
    v->addWidget(missionHeading(QStringLiteral("Patients")));
    patientBox_ = new QWidget;
    auto* prow = new QHBoxLayout(patientBox_);
    prow->setContentsMargins(0, 0, 0, 0);
    prow->setSpacing(8);
    v->addWidget(patientBox_);
    patients_->setObjectName(QStringLiteral("patients-more"));
    patients_->setPlaceholderText(QStringLiteral("More than 5"));
    patients_->setFixedWidth(132);
    patients_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The empty change still runs rebuild(), so the tiles follow the typing: 3 marks the tile 3,
    // and going on to 31 unmarks it.
    connect(patients_, &QLineEdit::textEdited, this, [this] { set([] {}); });
    v->addWidget(missionHeading(QStringLiteral("Type of mission")));
    typeBox_ = new QWidget;
    new QVBoxLayout(typeBox_);
    typeBox_->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(typeBox_);
    v->addWidget(missionHeading(QStringLiteral("118 colour code")));
    priorityBox_ = new QWidget;
    new FlowLayout(priorityBox_, 6, 6);
    v->addWidget(priorityBox_);
}

QWidget* MissionFields::contactsSection()
{
    auto* contacts = new CollapsibleSection(QStringLiteral("contacts-section"), QStringLiteral("Contacts"),
                                            {.icon = QStringLiteral("contacts"), .initiallyOpen = true});
    contacts->setObjectName(QStringLiteral("contacts-section"));
    auto* contactBox = new QWidget;
    // addContactRow() appends to this layout, so this section has to be built before the first row
    // is added.
    contactsLayout_ = new QVBoxLayout(contactBox);
    contactsLayout_->setContentsMargins(0, 0, 0, 0);
    contacts->addWidget(contactBox);
    auto* addContact = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a contact"));
    addContact->setObjectName(QStringLiteral("add-contact"));
    addContact->setFlat(true);
    connect(addContact, &QPushButton::clicked, this, [this] { set([this] { addContactRow({}, {}); }); });
    contacts->addWidget(addContact);
    return contacts;
}

// The centre's numbers and the notes, shown by rebuildDocumentation() where they belong.
void MissionFields::buildDocFields()
{
    // Made once and then moved from one section to the next, so the texts and connections of these
    // edits outlive the sections around them.
    docFields_ = new QWidget;
    auto* dv = new QVBoxLayout(docFields_);
    dv->setContentsMargins(0, 0, 0, 0);
    scheda_->setInputMethodHints(Qt::ImhDigitsOnly);
    field(QStringLiteral("mission-scheda"), QStringLiteral("N. scheda"), QStringLiteral("assignment"), scheda_, dv);
    field(QStringLiteral("mission-reference"), QStringLiteral("N. progr. C.O. (centre mission number)"), QStringLiteral("tag"), reference_, dv);
    field(QStringLiteral("mission-oc-doctor"), QStringLiteral("MED. C.O. (centre doctor)"), QStringLiteral("medical_services"), ocDoctor_, dv);
    dv->addWidget(new QLabel(QStringLiteral("Notes for the crew (no patient names)")));
    notes_->setObjectName(QStringLiteral("mission-notes"));
    // Between two and five lines of the current font, plus 12 pixels: with a line spacing of 18
    // that is 48 to 102.
    notes_->setMinimumHeight(2 * notes_->fontMetrics().lineSpacing() + 12);
    notes_->setMaximumHeight(5 * notes_->fontMetrics().lineSpacing() + 12);
    // QPlainTextEdit has no signal for typing alone, so this one also fires when code sets the
    // text. The starting notes were set before the connection and report nothing.
    connect(notes_, &QPlainTextEdit::textChanged, this, &MissionFields::changed);
    dv->addWidget(notes_);
}

MissionFields::~MissionFields()
{
    // Ended before the rows are freed: the pick coroutines look at this token after their wait,
    // before they touch the form or a row.
    life_.end();
    // Frees the row structs alone; the widgets they point to are deleted with the widget tree.
    qDeleteAll(stops_);
    qDeleteAll(landings_);
    qDeleteAll(hospitals_);
    qDeleteAll(contacts_);
}

// Places an edit that already exists in a row with its icon and makes the key its object name.
// textEdited fires for typing and not for setText(), so code that fills such an edit has to report
// the change itself, usually by way of set().
QLineEdit* MissionFields::field(const QString& key, const QString& label, const QString& icon, QLineEdit* edit, QVBoxLayout* into,
                                QWidget* trailing)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(icon, 20));
    edit->setObjectName(key);
    edit->setPlaceholderText(label);
    edit->setToolTip(label);
    h->addWidget(edit, 1);
    if (trailing) h->addWidget(trailing);
    connect(edit, &QLineEdit::textEdited, this, &MissionFields::changed);
    into->addWidget(row);
    return edit;
}

// Gives one edit two ways to be filled, from the map or from the registered places. Only a text
// reaches the edit; the picked point is not stored with it.
QWidget* MissionFields::pickButtons(QLineEdit* edit, bool hospital)
{
    const QString w = hospital ? QStringLiteral("hospital") : QStringLiteral("landing site");
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* onMap = iconButton(QStringLiteral("pick-map-") + w, QStringLiteral("map"),
                             QStringLiteral("Pick the ") + w + QStringLiteral(" on the map"), nullptr, {.autoRaise = true});
    auto* fromList = iconButton(QStringLiteral("pick-list-") + w, QStringLiteral("list"),
                                hospital ? QStringLiteral("Choose a registered hospital") : QStringLiteral("Choose a registered place"),
                                nullptr, {.autoRaise = true});
    // The row of this edit can be removed while a picker is open, so the edit is held weakly. The
    // life token answers for the form itself.
    QPointer<QLineEdit> target(edit);
    LifeGuard::Token alive = life_.token();
    connect(onMap, &QToolButton::clicked, this, ownedSlot([this, target, alive, hospital]() -> QCoro::Task<> {
        const QString title = hospital ? QStringLiteral("Where is the hospital?") : QStringLiteral("Where is the landing site?");
        const std::optional<PickedPlace> place = co_await MissionPlacePick::place(this, repo_, title, std::nullopt, &repo_);
        // A cancelled pick, a form that is gone and a removed row all end here, before the form is
        // used again.
        if (!place || !*alive || !target) co_return;
        const QString name = pickedName(*place);
        set([target, name] { target->setText(name); });
    }));
    connect(fromList, &QToolButton::clicked, this, ownedSlot([this, target, alive, hospital]() -> QCoro::Task<> {
        const std::optional<LandingSite> site = co_await MissionPositions::pickRegisteredPlace(this, hospital);
        if (!site || !*alive || !target) co_return;
        const QString name = site->name();
        set([target, name] { target->setText(name); });
    }));
    h->addWidget(onMap);
    h->addWidget(fromList);
    return box;
}

// The remove button keeps a reference to rows, so it has to be a list that lives as long as the
// form, as landings_ and hospitals_ do; a local list would dangle.
void MissionFields::addTextRow(QList<TextRow*>& rows, QVBoxLayout* into, const QString& label, const QString& icon, bool hospital,
                               const QString& text)
{
    auto* row = new TextRow{new QWidget, new QLineEdit(text)};
    auto* h = new QHBoxLayout(row->widget);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(icon, 20));
    row->edit->setPlaceholderText(label + QStringLiteral(" (more)"));
    // The number is read before the row is appended, so it equals the row's place: with two rows
    // present the new one is 2.
    row->edit->setObjectName((hospital ? QStringLiteral("more-hospital-") : QStringLiteral("more-landing-")) + QString::number(rows.size()));
    h->addWidget(row->edit, 1);
    h->addWidget(pickButtons(row->edit, hospital));
    auto* remove =
        iconButton(QStringLiteral("remove-row"), QStringLiteral("close"), QStringLiteral("Remove"), nullptr, {.autoRaise = true});
    connect(remove, &QToolButton::clicked, this, [this, &rows, row, hospital] {
        set([&rows, row, hospital] {
            // The row leaves the list before it is freed, because set() goes on to rebuild() and
            // value(), which walk the lists. Its widget contains the button being clicked and is
            // therefore deleted later.
            rows.removeOne(row);
            row->widget->deleteLater();
            delete row;
            missionRenumber(rows, hospital ? QStringLiteral("more-hospital-") : QStringLiteral("more-landing-"),
                            [](TextRow* r) { return r->edit; });
        });
    });
    h->addWidget(remove);
    connect(row->edit, &QLineEdit::textEdited, this, &MissionFields::changed);
    rows.append(row);
    into->addWidget(row->widget);
}

// The main edit stands for the sheet's single field and the rows for its list of further ones.
// They stay apart in value(): emptying the main edit does not move the first row up into it.
QWidget* MissionFields::many(QLineEdit* main, QList<TextRow*>& rows, const QString& label, const QString& add, const QString& icon,
                             bool hospital)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    field(hospital ? QStringLiteral("mission-hospital") : QStringLiteral("mission-landing"), label, icon, main, v, pickButtons(main, hospital));
    auto* list = new QVBoxLayout;
    v->addLayout(list);
    for (const QString& text : hospital ? start_.moreHospitals : start_.moreLandingSites) addTextRow(rows, list, label, icon, hospital, text);
    auto* more = new QPushButton(materialIcon(QStringLiteral("add")), add);
    more->setObjectName(hospital ? QStringLiteral("add-hospital") : QStringLiteral("add-landing"));
    more->setFlat(true);
    connect(more, &QPushButton::clicked, this, [this, &rows, list, label, icon, hospital] {
        set([this, &rows, list, label, icon, hospital] { addTextRow(rows, list, label, icon, hospital, {}); });
    });
    v->addWidget(more);
    return box;
}

void MissionFields::addStopRow(const QString& label, std::optional<ChatPosition> position)
{
    auto* row = new StopRow{new QWidget, new QLineEdit(label), std::move(position), nullptr};
    const qsizetype index = stops_.size();
    row->widget->setObjectName(QStringLiteral("stop-") + QString::number(index));
    auto* h = new QHBoxLayout(row->widget);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(QStringLiteral("place"), 20));
    row->label->setPlaceholderText(QStringLiteral("Another position"));
    row->label->setObjectName(QStringLiteral("stop-label"));
    connect(row->label, &QLineEdit::textEdited, this, &MissionFields::changed);
    h->addWidget(row->label, 1);
    // Icon and tooltip are left empty because rebuild() sets them from the row's position. A row
    // is therefore added inside set() or before the constructor's own rebuild().
    row->menu = iconButton(QStringLiteral("stop-position"), QString(), QString(), nullptr, {.autoRaise = true});
    row->menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(row->menu);
    LifeGuard::Token alive = life_.token();
    // The second text of each entry is more than a part of the action's name: it is the method
    // handed to positionVia().
    for (auto [text, method, icon] : {std::tuple{"My position", "gps", "my_location"}, std::tuple{"On the map", "map", "map"},
                                      std::tuple{"Landing site", "site", "flight_land"}, std::tuple{"Coordinates", "type", "keyboard"}}) {
        QAction* a = menu->addAction(materialIcon(QString::fromLatin1(icon)), QString::fromLatin1(text));
        a->setObjectName(QStringLiteral("stop-via-") + QString::fromLatin1(method));
        connect(a, &QAction::triggered, this, ownedSlot([this, row, alive, m = QString::fromLatin1(method)]() -> QCoro::Task<> {
            const std::optional<ChatPosition> p = co_await MissionPositions::positionVia(this, repo_, m);
            // The row is a raw pointer that a removal frees, so it is looked up in stops_ before
            // it is written. The token is tested first, as stops_ itself goes away with the form.
            if (!p || !*alive || !stops_.contains(row)) co_return;
            set([row, p] { row->position = p; });
        }));
    }
    row->menu->setMenu(menu);
    h->addWidget(row->menu);
    auto* remove =
        iconButton(QStringLiteral("stop-remove"), QStringLiteral("close"), QStringLiteral("Remove"), nullptr, {.autoRaise = true});
    connect(remove, &QToolButton::clicked, this, [this, row] {
        set([this, row] {
            // As with the text rows, the list lets go of the row before it is freed; the rows
            // after it then move up one number.
            stops_.removeOne(row);
            row->widget->deleteLater();
            delete row;
            missionRenumber(stops_, QStringLiteral("stop-"), [](StopRow* r) { return r->widget; });
        });
    });
    h->addWidget(remove);
    stops_.append(row);
    stopsLayout_->addWidget(row->widget);
}

// Name and phone share one row widget, so one removal takes both. The row is appended last, after
// its name was formed from the list size.
void MissionFields::addContactRow(const QString& name, const QString& phone)
{
    auto* row = new ContactRow{new QWidget, new QLineEdit(name), new QLineEdit(phone)};
    row->widget->setObjectName(QStringLiteral("contact-") + QString::number(contacts_.size()));
    auto* g = new QVBoxLayout(row->widget);
    g->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new IconLabel(QStringLiteral("contact_phone"), 20));
    row->name->setPlaceholderText(QStringLiteral("Contact name"));
    row->name->setObjectName(QStringLiteral("contact-name"));
    top->addWidget(row->name, 1);
    auto* remove = iconButton(QStringLiteral("contact-remove"), QStringLiteral("close"), QStringLiteral("Remove this contact"), nullptr,
                              {.autoRaise = true});
    connect(remove, &QToolButton::clicked, this, [this, row] {
        set([this, row] {
            contacts_.removeOne(row);
            row->widget->deleteLater();
            delete row;
            missionRenumber(contacts_, QStringLiteral("contact-"), [](ContactRow* r) { return r->widget; });
        });
    });
    top->addWidget(remove);
    g->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addSpacing(24);
    bottom->addWidget(new IconLabel(QStringLiteral("phone"), 20));
    row->phone->setPlaceholderText(QStringLiteral("Phone number"));
    row->phone->setObjectName(QStringLiteral("contact-phone"));
    row->phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    bottom->addWidget(row->phone, 1);
    g->addLayout(bottom);
    connect(row->name, &QLineEdit::textEdited, this, &MissionFields::changed);
    connect(row->phone, &QLineEdit::textEdited, this, &MissionFields::changed);
    contacts_.append(row);
    contactsLayout_->addWidget(row->widget);
}

// Runs inside the constructor and takes the further positions from start_. The mission's own
// position and its marks are not copied into widgets here: the map view and the rows below it show
// what the controller holds.
QWidget* MissionFields::positionSection()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(missionHeading(QStringLiteral("Position")));
    mapView_ = new MissionMapView(*map_, {.height = 220, .onEdit = [this] { editOnMap(); }, .tileFetch = options_.tileFetch,
                                          .scope = options_.scope});
    v->addWidget(mapView_);
    auto* row = new QHBoxLayout;
    auto* search = new MissionPlaceSearch(repo_, QStringLiteral("Street, town, landing site or coordinates"),
                                          [this](const PlaceHit& hit) { picked(hit); });
    row->addWidget(search, 1);
    auto* pick = iconButton(QStringLiteral("position-pick-map"), QStringLiteral("map"), QStringLiteral("Pick on the map"), nullptr,
                            {.autoRaise = true});
    connect(pick, &QToolButton::clicked, this, &MissionFields::pickOnMap);
    row->addWidget(pick, 0, Qt::AlignTop);
    auto* gps = iconButton(QStringLiteral("position-gps"), QStringLiteral("my_location"), QStringLiteral("My position"), nullptr,
                           {.autoRaise = true});
    connect(gps, &QToolButton::clicked, this, &MissionFields::myPosition);
    row->addWidget(gps, 0, Qt::AlignTop);
    v->addLayout(row);
    // rebuildPositionExtras() empties this box completely. The further positions have a box of
    // their own, so their edits and the cursor in them survive a rebuild.
    positionExtras_ = new QWidget;
    new QVBoxLayout(positionExtras_);
    positionExtras_->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(positionExtras_);
    auto* stops = new QWidget;
    stopsLayout_ = new QVBoxLayout(stops);
    stopsLayout_->setContentsMargins(0, 0, 0, 0);
    v->addWidget(stops);
    for (const MissionStop& s : start_.morePlaces) addStopRow(s.label, s.position);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add_location_alt")), QStringLiteral("Add position"));
    add->setObjectName(QStringLiteral("add-place"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this] { set([this] { addStopRow({}, std::nullopt); }); });
    v->addWidget(add);
    return box;
}

// Reports the whole sheet, not the part that changed, and redraws nothing, so typing does not
// disturb the widgets around the cursor.
void MissionFields::changed()
{
    if (onChange_) onChange_(value());
}

// For changes that tiles, icons or rows have to show. The change runs first because rebuild() and
// value() both read the new state. An edit filled by setText() inside it emits no textEdited, so
// the change is reported once, by the last line.
void MissionFields::set(const std::function<void()>& change)
{
    change();
    rebuild();
    changed();
}

// Fits columns of at least 104 pixels with gaps of 6, at most 8 of them. A form 1000 wide has 996
// to share: 996 / 104 gives 9, held to 8, so a tile gets (996 - 42) / 8 = 119.25. Anything
// narrower than 600 counts as 600, which gives 5 columns of (596 - 24) / 5 = 114.4.
double MissionFields::tileWidth() const
{
    const double w = std::max(width(), 600) - 4;
    const int n = std::clamp(int(w / 104), 3, 8);
    return (w - 6 * (n - 1)) / n;
}

// Redraws what depends on the chosen values and does not report. The edits are kept and not
// recreated, so it may run in the middle of typing.
void MissionFields::rebuild()
{
    rebuildPositionExtras();
    rebuildKinds();
    rebuildPatients();
    rebuildTypes();
    rebuildPriorities();
    rebuildDocumentation();
    for (StopRow* row : stops_) {
        // The row does not show the position itself; the highlighted icon is the sign that one is
        // set.
        row->menu->setIcon(row->position ? materialIcon(QStringLiteral("edit_location"), palette().color(QPalette::Highlight))
                                         : materialIcon(QStringLiteral("add_location_alt_outlined")));
        row->menu->setToolTip(row->position ? QStringLiteral("Change the position") : QStringLiteral("Position on the map"));
    }
}

// Draws the position and the marks afresh from the controller. The buttons made here change only
// the controller, whose signal then leads back to rebuild() and the report, so they do not go
// through set().
void MissionFields::rebuildPositionExtras()
{
    missionClear(positionExtras_);
    auto* v = static_cast<QVBoxLayout*>(positionExtras_->layout());
    if (const std::optional<ChatPosition>& p = map_->position()) {
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new PositionCard(&repo_, *p, true), 1);
        auto* remove = iconButton(QStringLiteral("position-remove"), QStringLiteral("close"), QStringLiteral("Remove the position"),
                                  nullptr, {.autoRaise = true});
        connect(remove, &QToolButton::clicked, this, [this] { map_->setPosition(std::nullopt); });
        h->addWidget(remove);
        v->addWidget(line);
    }
    const QList<MapMark>& marks = map_->marks();
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const MapMark& m = marks[i];
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("drawn-") + QString::number(i));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new IconLabel(markIcon(m.kind), 20, markColor(m.kind)));
        // An area is described by its radius, with 100 standing in when it has none; any other
        // mark is described by its coordinates.
        const QString where = m.kind == u"area" ? QStringLiteral("radius ") + radiusText(m.radiusM.value_or(100))
                                                : GeoFormats::format({m.lat, m.lon}, GeoFormat::ddm);
        auto* text = new QLabel((m.label.isEmpty() ? MapMark::nameOf(m.kind) : m.label) + QStringLiteral(" · ") + where);
        text->setObjectName(QStringLiteral("drawn-text"));
        h->addWidget(text, 1);
        auto* remove = iconButton(QStringLiteral("drawn-remove-") + QString::number(i), QStringLiteral("close"), QStringLiteral("Remove"),
                                  nullptr, {.autoRaise = true});
        // The button remembers the mark's handle and not its index, because an index shifts: once
        // mark 0 is removed, the former mark 1 is found at 0.
        const quint64 handle = map_->handleOf(i);
        connect(remove, &QToolButton::clicked, this, [this, handle] { map_->removeMark(handle); });
        h->addWidget(remove);
        v->addWidget(line);
    }
    // With a single mark its own remove button does the same, so this one appears from two marks
    // on.
    if (marks.size() >= 2) {
        auto* all = new QPushButton(QStringLiteral("Remove all drawings"));
        all->setObjectName(QStringLiteral("drawn-remove-all"));
        all->setFlat(true);
        connect(all, &QPushButton::clicked, this, [this] { map_->clearMarks(); });
        v->addWidget(all);
    }
}

void MissionFields::rebuildKinds()
{
    missionClear(kindBox_);
    const double w = tileWidth();
    for (auto [key, label, icon] : {std::tuple{"primary", "Primary", "looks_one"}, std::tuple{"secondary", "Secondary", "looks_two"},
                                    std::tuple{"other", "Other", "more_horiz"}}) {
        const QString k = QString::fromLatin1(key);
        // Pressing the chosen tile again clears the intervention, so an empty kind_ is a normal
        // state in which no tile is marked.
        auto* tile = new PickTile(QString::fromLatin1(icon), QString::fromLatin1(label), kind_ == k,
                                  [this, k] { set([this, k] { kind_ = kind_ == k ? QString() : k; }); }, w);
        tile->setObjectName(QStringLiteral("kind-") + k);
        // Only the other two kinds carry an explanation; this one is added without a help corner.
        if (k == u"other") {
            kindBox_->layout()->addWidget(tile);
            continue;
        }
        const QString help = k == u"primary" ? QStringLiteral("A person who has just been injured and is in immediate need of assistance.")
                                             : QStringLiteral("A patient who needs transfer from one medical facility to another.");
        kindBox_->layout()->addWidget(new HelpCorner(QStringLiteral("kind-") + k, QString::fromLatin1(label), help, tile));
    }
}

void MissionFields::rebuildPatients()
{
    auto* h = static_cast<QHBoxLayout*>(patientBox_->layout());
    // missionClear() cannot be used here: patients_ sits in the same layout and its typing may be
    // what started this rebuild. Only its layout item is deleted; the edit itself is kept and
    // added again after the tiles.
    while (QLayoutItem* item = h->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != patients_) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Divides what is left beside the 132 wide edit among the six tiles. At 600 or less that is
    // (600 - 170) / 6, about 71.7 pixels each; from a width of 890 on it stays at 120.
    const double w = std::clamp((std::max(width(), 600) - 132 - 8 - 30) / 6.0, 40.0, 120.0);
    // The edit is the only place where the count is kept, and the tiles are derived from it.
    // Without a number, or with one above 5, no tile is marked, since an empty optional equals no
    // n.
    const std::optional<int> count = wholeNumber(patients_->text());
    for (int n = 0; n <= 5; ++n) {
        const QString icon = n == 0 ? QStringLiteral("person_off") : n == 1 ? QStringLiteral("personal_injury") : QStringLiteral("groups");
        // Pressing the marked tile empties the edit, which takes the count back to unknown and not
        // to 0.
        auto* tile = new PickTile(icon, QString::number(n), count == n, [this, n, count] {
            set([this, n, count] { patients_->setText(count == n ? QString() : QString::number(n)); });
        }, w);
        tile->setObjectName(QStringLiteral("patients-") + QString::number(n));
        h->addWidget(tile);
    }
    h->addWidget(patients_);
    h->addStretch();
}

void MissionFields::rebuildTypes()
{
    missionClear(typeBox_);
    auto* v = static_cast<QVBoxLayout*>(typeBox_->layout());
    // The list is read from the settings at each rebuild, so a change in them shows at the next
    // one.
    const QList<MissionType> types = MissionType::of(Lookups::settingsRecord(repo_));
    // Groups appear in the order in which the types first name them: types of the groups A, B, A
    // give the headings A and B, with both A types under the first.
    QStringList groups;
    for (const MissionType& t : types)
        if (!groups.contains(t.group)) groups.append(t.group);
    const double w = tileWidth();
    bool listed = false;
    QWidget* lastFlow = nullptr;
    for (const QString& group : groups) {
        // Types without a group get their tiles but no heading.
        if (!group.isEmpty()) {
            auto* head = new QLabel(group);
            head->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(ScreenColours::now().neutral)));
            v->addWidget(head);
        }
        auto* flow = new QWidget;
        auto* fl = new FlowLayout(flow, 6, 6);
        for (const MissionType& t : types) {
            if (t.group != group) continue;
            if (t.name == type_) listed = true;
            const QString name = t.name;
            auto* tile = new PickTile(missionTypeIcon(name + QLatin1Char(' ') + group), name, type_ == name,
                                      [this, name] {
                                          // Pressing the chosen type again does nothing: a type
                                          // can be exchanged here but not cleared, unlike the
                                          // intervention.
                                          if (type_ != name) set([this, name] { type_ = name; });
                                      },
                                      w);
            tile->setObjectName(QStringLiteral("type-") + name);
            fl->addWidget(tile);
        }
        v->addWidget(flow);
        lastFlow = flow;
    }
    // A type that is not in the settings still gets a marked tile, so the form shows what the
    // sheet holds. Pressing it does nothing, as it is already chosen, and it is gone after the
    // rebuild that follows the choice of a listed type.
    if (!listed) {
        auto* flow = new QWidget;
        auto* fl = new FlowLayout(flow, 6, 6);
        auto* tile = new PickTile(missionTypeIcon(type_), type_, true, [] {}, w);
        tile->setObjectName(QStringLiteral("type-") + type_);
        fl->addWidget(tile);
        v->addWidget(flow);
    }
    Q_UNUSED(lastFlow);
}

void MissionFields::rebuildPriorities()
{
    missionClear(priorityBox_);
    const double w = tileWidth();
    // This tile is the way back to no code, because pressing a chosen colour again leaves it
    // chosen.
    auto* none = new PickTile(QStringLiteral("remove_circle_outline"), QStringLiteral("Not given"), priority_.isEmpty(),
                              [this] { set([this] { priority_.clear(); }); }, w);
    none->setObjectName(QStringLiteral("priority-none"));
    priorityBox_->layout()->addWidget(none);
    for (const QString& key : CocMission::priorities()) {
        // priorityColor() answers for the sheet it is called on, so an otherwise empty sheet is
        // given the code just to ask for its colour. A code without one is drawn in the neutral
        // colour.
        CocMission probe;
        probe.priority = key;
        const std::optional<quint32> stored = probe.priorityColor();
        const QColor colour = stored ? QColor::fromRgba(*stored) : ScreenColours::now().neutral;
        auto* tile = new PickTile(QStringLiteral("circle"), CocMission::priorityLabelOf(key), priority_ == key,
                                  [this, key] { set([this, key] { priority_ = key; }); }, w, colour);
        tile->setObjectName(QStringLiteral("priority-") + key);
        priorityBox_->layout()->addWidget(tile);
    }
}

void MissionFields::rebuildDocumentation()
{
    // One text that is more than blanks is enough for the section to start open.
    const bool filled = !scheda_->text().trimmed().isEmpty() || !reference_->text().trimmed().isEmpty() ||
                        !ocDoctor_->text().trimmed().isEmpty() || !notes_->toPlainText().trimmed().isEmpty();
    // The section is replaced only when the fields turn from all blank to filled or back.
    // Otherwise it stays as the person left it, open or closed. Typing in these fields calls
    // changed() and not rebuild(), so the section is not exchanged under the cursor; that waits
    // for the next rebuild.
    if (docSection_ && filled == docOpenFor_) return;
    docOpenFor_ = filled;
    const QString key = QStringLiteral("documentation-") + (filled ? QStringLiteral("true") : QStringLiteral("false"));
    auto* section = new CollapsibleSection(key, QStringLiteral("Documentation"), {.icon = QStringLiteral("description"), .initiallyOpen = filled});
    section->setObjectName(key);
    // Moves the fields out of the old section. Left inside it, they would be deleted along with
    // it.
    section->addWidget(docFields_);
    if (docSection_) {
        docSection_->hide();
        docSection_->deleteLater();
    }
    docSection_ = section;
    docHost_->addWidget(section);
}

// Reads the form as it stands and changes nothing, so it can be called at any time once the form
// is built. Texts are trimmed here and not in the edits, which leaves a blank being typed alone.
CocMission MissionFields::value() const
{
    CocMission m;
    m.type = type_;
    // No field shows the base, so it is carried over from the start; without this line every
    // report would drop it.
    m.baseId = start_.baseId;
    m.priority = priority_;
    m.kind = kind_;
    m.patients = wholeNumber(patients_->text());
    m.town = town_->text().trimmed();
    m.place = place_->text().trimmed();
    m.landingSite = landing_->text().trimmed();
    m.hospital = hospital_->text().trimmed();
    m.reference = reference_->text().trimmed();
    m.notes = notes_->toPlainText().trimmed();
    m.schedaNumber = scheda_->text().trimmed();
    m.ocDoctor = ocDoctor_->text().trimmed();
    m.position = map_->position();
    m.marks = map_->marks();
    for (const StopRow* row : stops_) {
        const QString label = row->label->text().trimmed();
        // A row counts as soon as it has a label or a position. Pressing "Add position" and
        // leaving the row empty therefore adds nothing to the sheet.
        if (label.isEmpty() && !row->position) continue;
        m.morePlaces.append({label, row->position});
    }
    // Blank rows are skipped, so a place in the list need not match the row number: the rows "A",
    // "" and "B" give a list of two.
    for (const TextRow* row : landings_)
        if (const QString t = row->edit->text().trimmed(); !t.isEmpty()) m.moreLandingSites.append(t);
    for (const TextRow* row : hospitals_)
        if (const QString t = row->edit->text().trimmed(); !t.isEmpty()) m.moreHospitals.append(t);
    for (const ContactRow* row : contacts_) {
        const QString name = row->name->text().trimmed(), phone = row->phone->text().trimmed();
        // A name without a number, or a number without a name, is still kept.
        if (name.isEmpty() && phone.isEmpty()) continue;
        m.contactList.append({name, phone});
    }
    return m;
}

// An address hit fills town and place, any other kind empties both, so that no old address stays
// beside the new position. The texts are set before the position because it is the controller's
// signal that leads to the report, and value() has to find them by then.
void MissionFields::picked(const PlaceHit& hit)
{
    const bool address = hit.kind == u"Place";
    town_->setText(address ? hit.city : QString());
    place_->setText(address ? hit.address : QString());
    // The longer display text is used for an address that has one; in all other cases the label is
    // the name of the hit.
    const QString label = MissionPositions::cutLabel(address && !hit.display.isEmpty() ? hit.display : hit.name);
    map_->setPosition(ChatPosition{.lat = hit.point.lat, .lon = hit.point.lon, .label = label}, true);
}

void MissionFields::pickOnMap()
{
    LifeGuard::Token alive = life_.token();
    // Copied before the wait: the old point is where the picker starts, and the old label is kept
    // for a pick that brings neither name nor address.
    const std::optional<ChatPosition> before = map_->position();
    const QString kept = before ? before->label : QString();
    // The coroutine below gets everything as parameters and captures nothing. Captures would live
    // in the lambda object, which is gone at the end of the statement, while parameters stay in
    // the coroutine's frame until it finishes.
    QPointer<MissionFields> self(this);
    // The store outlives every page of its window, the fields included.
    [](QPointer<MissionFields> self, Repo& repo, LifeGuard::Token alive, std::optional<ChatPosition> before, QString kept) -> QCoro::Task<> {
        const std::optional<GeoPoint> start = before ? std::optional(GeoPoint{before->lat, before->lon}) : std::nullopt;
        const std::optional<PickedPlace> place = co_await MissionPlacePick::place(self, repo, QStringLiteral("Where is the mission?"), start, &repo);
        if (!place) co_return;
        QStringList parts;
        for (const QString& s : {place->name, place->address})
            if (!s.isEmpty()) parts.append(s);
        // The form was closed while the picker was open. The pick is not dropped but handed to the
        // store's MissionHerePosition, with name and address joined as its label.
        if (!*alive || !self) {
            MissionHerePosition::of(repo).set(
                ChatPosition{.lat = place->point.lat, .lon = place->point.lon, .label = MissionPositions::cutLabel(parts.join(QStringLiteral(", ")))});
            co_return;
        }
        QString label = kept;
        // A pick with a name or an address replaces town, place and label; without an address the
        // name goes into the place field. A bare point moves the position only and leaves the
        // texts and the earlier label as they were.
        if (!parts.isEmpty()) {
            self->town_->setText(place->city);
            self->place_->setText(place->address.isEmpty() ? place->name : place->address);
            label = parts.join(QStringLiteral(", "));
        }
        ChatPosition p{.lat = place->point.lat, .lon = place->point.lon, .label = MissionPositions::cutLabel(label)};
        // Comes after the texts, as in picked(), since this is what triggers the report.
        self->map_->setPosition(p, true);
    }(self, repo_, alive, before, kept);
}

// Town and place stay as typed, because only the position is set. Unlike in pickOnMap(), a
// position that arrives after the form is gone is dropped. The coroutine again takes parameters
// instead of captures.
void MissionFields::myPosition()
{
    QPointer<MissionFields> self(this);
    [](QPointer<MissionFields> self, Repo& repo) -> QCoro::Task<> {
        const std::optional<ChatPosition> p = co_await MissionPositions::positionVia(self, repo, QStringLiteral("gps"));
        if (!p || !self) co_return;
        self->map_->setPosition(*p, true);
    }(self, repo_);
}

void MissionFields::editOnMap()
{
    // The map edits a copy; what "Done" gives back arrives through the result notifier.
    QPointer<QLineEdit> patients(patients_);
    // The map can ask for the count while it is open, so the count is read from the edit at each
    // call, not copied now. The edit is held weakly, as the form may close first; without it, or
    // without a number in it, the count is 0. The answer is not awaited, since a cancelled edit
    // leaves nothing to apply.
    MissionEdit::open(repo_, map_->marks(), [patients] {
        return patients ? wholeNumber(patients->text()).value_or(0) : 0;
    }, map_->position());
}

void MissionFields::editApplied()
{
    MissionEditResultValue& notifier = MissionEdit::of(repo_).result();
    // Clearing the result a few lines below signals changed() and leads straight back here; this
    // return ends that inner call.
    if (!notifier.value()) return;
    // A copy and not a reference, because the next line empties the notifier's value. Clearing
    // comes before applying, so the result is used once even if several forms listen.
    const MissionEditResult result = *notifier.value();
    notifier.set(std::nullopt);
    map_->replaceMarks(result.marks);
    // A result without a position removes the form's position too, since the map's outcome
    // replaces both position and marks. The second argument is true only when there is a position.
    map_->setPosition(result.position, result.position.has_value());
}
