/*
 * Builds the page of one equipment item from its type's fields and writes edits straight to the
 * store. The page's builder looks up item and type, then gives each field to gearItemFieldView,
 * which bundles what a view needs into GearFieldFacts and picks the view by field kind. Editable
 * views save through the GearItemWrite in those facts, which checks the right to edit again before
 * patching. Map points come through GearMapPick::point and days through gearPickDay.
 */
#include "ui/gear/gear_item_page.h"

#include "gear/gear_lists.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/gear/gear_screen.h"
#include "ui/gear/gear_colours.h"
#include "ui/maintenance/mx_common.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"
#include "model/number.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_label.h"
#include "ui/widgets/gear_tag.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/scope_banner.h"
#include "ui/theme/display_theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace GearMapPick {

namespace {
// Wraps the picker in a type of its own, which serves as the key under which StoreState keeps it
// for a store.
struct GearMapPicker {
    Picker picker;
};
Picker& gearMapPicker(const Repo& store) { return StoreState::of<GearMapPicker>(store).picker; }
} // namespace

// Replaces the picker for this store; with an empty one, point() goes on to the map or the typed
// dialog.
void setPicker(const Repo& store, Picker picker) { gearMapPicker(store) = std::move(picker); }

namespace {
// Title, start and callback are taken by value because they must outlive the caller while the map
// is open. The context is a QPointer, as its widget may be destroyed in that time.
QCoro::Task<> gearMapPickOnMap(QPointer<QWidget> context, Repo* store, QString title, std::optional<GeoPoint> start,
                               std::function<void(std::optional<GeoPoint>)> done)
{
    const std::optional<PickedPlace> place = co_await pickPlaceOnMap(context, *store, std::move(title), start);
    // The callback is skipped when the context is gone; if no place was picked it still runs, with
    // no point.
    if (context) done(place ? std::optional(place->point) : std::nullopt);
}
} // namespace

// Tries three sources in order: the store's own picker, the program's map, then a dialog for typed
// coordinates. The result arrives through done, possibly after this function has returned, so what
// done captures must still be valid then.
void point(QWidget* context, const Repo& store, const QString& title, std::optional<GeoPoint> start,
           std::function<void(std::optional<GeoPoint>)> done)
{
    if (const Picker& picker = gearMapPicker(store)) {
        picker(context, title, start, std::move(done));
        return;
    }
    // Inside the program the map itself is asked; the typed dialog is left for a page shown alone.
    if (AppServices* services = AppScope::of(context)) {
        // Uses the services' repo because the map needs a non-const one and the store here is
        // const.
        gearMapPickOnMap(context, &services->repo(), title, start, std::move(done));
        return;
    }
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    // Five decimals of a degree are about a metre of latitude; without a start point both fields
    // begin empty.
    auto* lat = new QLineEdit(start ? QString::number(start->lat, 'f', 5) : QString());
    lat->setObjectName(QStringLiteral("gear-point-lat"));
    auto* lon = new QLineEdit(start ? QString::number(start->lon, 'f', 5) : QString());
    lon->setObjectName(QStringLiteral("gear-point-lon"));
    form->addRow(QStringLiteral("Latitude"), lat);
    form->addRow(QStringLiteral("Longitude"), lon);
    auto* dialog = openMxDialog(context, title, QStringLiteral("OK"), body, [lat, lon, done] {
        const auto a = Numbers::parseReal(lat->text());
        const auto b = Numbers::parseReal(lon->text());
        // Both numbers must parse and lie in range, limits included: 90 and 180 pass, 90.1 and 180
        // do not. The tests on a and b ask whether a number was read, so a coordinate of 0 is
        // accepted.
        if (a && b && std::abs(*a) <= 90 && std::abs(*b) <= 180) done(GeoPoint{*a, *b});
        else done(std::nullopt);
    });
    dialog->setObjectName(QStringLiteral("gear-point-dialog"));
}

} // namespace GearMapPick

// Opens the shared day dialog under this page's object names, limited to the days from first to
// last; onPicked receives the day.
void gearPickDay(QWidget* context, const QDate& current, const QDate& first, const QDate& last,
                 std::function<void(const QDate&)> onPicked)
{
    askDayThen(context, QStringLiteral("Pick a day"),
               AskDayOptions{.initial = current, .first = first, .last = last, .key = QStringLiteral("gear-calendar"),
                             .dialogName = QStringLiteral("gear-date-dialog")},
               std::move(onPicked));
}

namespace {

QWidget* gearItemLabelled(const QString& label, QWidget* control)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(gearLabel(label, true));
    column->addWidget(control);
    return box;
}

// Muted colour sets a placeholder such as "Not set" apart from a real value.
QLabel* gearItemNotSet(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(displayThemeOf(nullptr).scheme.onSurfaceVariant.name()));
    return l;
}

// Runs across a confirmation dialog, so label and id are held by value and the page by QPointer.
QCoro::Task<> gearItemRemove(QPointer<QWidget> page, Repo& repo, QString itemId, QString label)
{
    const bool ok = co_await confirm(page, QStringLiteral("Remove ") + label + u'?',
                                     QStringLiteral("The item leaves the Gear list and the Map. Its number is not given again."),
                                     QStringLiteral("Remove"));
    // The right to edit is asked again after the wait, since it may have changed while the dialog
    // was open.
    if (!ok || !gearMayEdit(repo)) co_return;
    repo.remove(GearItem::recordType, itemId);
    // The item is removed even if the page has gone meanwhile; just the step back needs the page.
    if (page) popPage(page);
}

// Writes one field's value on the item, while the person may still edit.
struct GearItemWrite {
    // A pointer rather than a reference, and strings by value, so that handlers can copy this
    // object and use it after the view has been built.
    Repo* repo;
    QString itemId;
    QString valueKey;
    void operator()(const Json& value) const
    {
        // Checked at the moment of writing, not just when the view was built: a control drawn as
        // editable stops saving once the right is lost. The patch names a single key.
        if (gearMayEdit(*repo)) repo->patch(GearItem::recordType, itemId, {{valueKey, value}});
    }
};

// What a field's view needs, read once before building it.
struct GearFieldFacts {
    // These references are good just while the view is being built. Signal handlers must not
    // capture the facts; they copy write and the plain values they need.
    Repo& repo;
    const GearItem& item;
    const GearField& field;
    QString stored;
    bool mayEdit = false;
    GearItemWrite write;
};

// Text, notes and numbers: one line (four for notes) that saves as it is typed.
QWidget* gearItemTextView(const GearFieldFacts& f)
{
    const GearField& field = f.field;
    const auto write = f.write;
    // An item number is typed like any number, so it gets the decimal keyboard too.
    const bool numeric = field.kind == GearFieldKind::number || field.kind == GearFieldKind::itemNumber;
    const GearFieldKind kind = field.kind;
    AutoFieldOptions o{.label = field.label,
                       .lines = field.kind == GearFieldKind::notes ? 4 : 1,
                       .keyboard = numeric ? KeyboardKind::decimal : KeyboardKind::text,
                       .enabled = f.mayEdit,
                       .inputAt = storeInputAt(f.repo)};
    if (field.kind == GearFieldKind::itemNumber) o.helperText = QStringLiteral("Given automatically to each new item");
    // The field's kind goes along with the text so that valueOf can turn the typing into the value
    // stored for that kind.
    return new AutoField(f.stored, [write, kind](const QString& text) { write(GearLists::valueOf(kind, text)); }, o);
}

// The day, with "Set"/"Change" and a clear button for an editor.
QWidget* gearItemDateView(const GearFieldFacts& f)
{
    const QString& stored = f.stored;
    const auto write = f.write;
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* value = stored.isEmpty() ? gearItemNotSet(QStringLiteral("Not set")) : new QLabel(formDate(stored));
    value->setObjectName(QStringLiteral("gear-date-value"));
    row->addWidget(value, 1);
    if (f.mayEdit) {
        auto* set = new QPushButton(stored.isEmpty() ? QStringLiteral("Set") : QStringLiteral("Change"));
        set->setObjectName(QStringLiteral("gear-date-set"));
        set->setFlat(true);
        const QDate today = localNow().date();
        // The calendar opens on the stored day. When that is empty or cannot be parsed, it opens
        // on the store's current day in local time.
        const QDate current = tryParseIsoDay(stored).value_or(toLocal(MxRepo::now(f.repo)).date());
        QObject::connect(set, &QPushButton::clicked, line, [line, write, current, today] {
            // The choice runs from 1 January twenty years back to 1 January thirty years ahead,
            // which leaves room for expiry days as well as past ones.
            gearPickDay(line, current, QDate(today.year() - 20, 1, 1), QDate(today.year() + 30, 1, 1),
                        [write](const QDate& d) { write(toJson(isoDate(d))); });
        });
        row->addWidget(set);
        if (!stored.isEmpty()) {
            auto* clear = new QToolButton;
            clear->setObjectName(QStringLiteral("gear-date-clear"));
            clear->setIcon(materialIcon(QStringLiteral("close")));
            clear->setToolTip(QStringLiteral("Clear"));
            // An empty Json is how a field is cleared here; the other views do the same.
            QObject::connect(clear, &QToolButton::clicked, line, [write] { write(Json()); });
            row->addWidget(clear);
        }
    }
    return gearItemLabelled(f.field.label, line);
}

// Where the item is: a base from the list, or a point picked on the map.
QWidget* gearItemPositionView(const GearFieldFacts& f)
{
    Repo& repo = f.repo;
    const GearField& field = f.field;
    const auto write = f.write;
    const auto position = GearPosition::fromJson(f.item.value(field.id));
    // A reader gets the place as plain text, whether it is a base or a point.
    if (!f.mayEdit) return gearItemLabelled(field.label, new QLabel(GearLists::gearPlace(repo, position)));
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // A base takes precedence: a position holding both a base and coordinates is treated as a
    // base, and its coordinates are not shown as a point.
    const bool isPoint = position && !position->baseId && position->point;
    auto* bases = new QComboBox;
    const QString storedBase = position && position->baseId ? *position->baseId : QString();
    bases->setObjectName(QStringLiteral("gear-base-") + field.id + u'-' + storedBase);
    // The first entry has empty data and stands for no base. With a point stored it reads "Map
    // point", so the box does not claim that the item has no place.
    bases->addItem(isPoint ? QStringLiteral("Map point") : QStringLiteral("No base"), QString());
    for (const Base& b : Lookups::bases(repo)) bases->addItem(b.name(), b.id());
    // findData gives -1 for a base that is not in the list, and max turns that into the first
    // entry.
    bases->setCurrentIndex(std::max(0, bases->findData(storedBase)));
    // activated fires on the user's choice and not on setCurrentIndex, so building the view writes
    // nothing.
    QObject::connect(bases, &QComboBox::activated, box, [bases, write](int i) {
        const QString id = bases->itemData(i).toString();
        // The new value holds the base alone, so choosing one replaces a map point. Picking the
        // first entry writes an empty value, which clears a stored point too.
        write(id.isEmpty() ? Json() : Json(JsonObject{{"baseId", toJson(id)}}));
    });
    column->addWidget(new QLabel(QStringLiteral("Base")));
    column->addWidget(bases);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(isPoint ? GearLists::gearPlace(repo, position) : QString()), 1);
    auto* pick = new QPushButton(materialIcon(QStringLiteral("place")), QStringLiteral("Point on the map"));
    pick->setObjectName(QStringLiteral("gear-pick-point"));
    pick->setFlat(true);
    // The map starts at the stored point if there is one; an item at a base gives no start.
    const std::optional<GeoPoint> start = isPoint ? position->point : std::nullopt;
    QObject::connect(pick, &QPushButton::clicked, box, [box, &repo, write, start] {
        QPointer<QWidget> guard(box);
        GearMapPick::point(box, repo, QStringLiteral("Where is this item?"), start, [write](std::optional<GeoPoint> p) {
            // A cancelled or invalid pick leaves the stored position as it was. A valid one is
            // written without a baseId, so it replaces a base.
            if (p) write(Json(JsonObject{{"lat", p->lat}, {"lon", p->lon}}));
        });
    });
    line->addWidget(pick);
    column->addLayout(line);
    return gearItemLabelled(field.label, box);
}

// The status as a tag, or as a row of buttons where pressing the chosen one clears it.
QWidget* gearItemStatusView(const GearFieldFacts& f)
{
    const auto write = f.write;
    // A missing or unrecognised status gives none: a reader then sees "Not set", and an editor
    // sees no button checked.
    const auto status = tryParseGearStatus(f.item.value(f.field.id));
    if (!f.mayEdit) {
        QWidget* tag = status ? static_cast<QWidget*>(new GearTag(label(*status), GearColours::of(GearLists::toneOf(status))))
                              : new GearTag(QStringLiteral("Not set"), displayThemeOf(nullptr).scheme.onSurfaceVariant);
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(tag);
        h->addStretch();
        return gearItemLabelled(f.field.label, holder);
    }
    auto* segments = new QWidget;
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (GearStatus s : allGearStatuses) {
        auto* b = new QPushButton(label(s));
        b->setObjectName(QStringLiteral("gear-status-") + key(s));
        b->setCheckable(true);
        b->setChecked(status == s);
        // Fixed when the button is built, because a checkable button has already toggled by the
        // time clicked runs; asking isChecked() there would give the new state, not the stored
        // one.
        const bool selected = status == s;
        const QString k = key(s);
        // With status A stored, pressing A writes an empty value and pressing B writes B's key.
        QObject::connect(b, &QPushButton::clicked, segments, [write, selected, k] { write(selected ? Json() : toJson(k)); });
        row->addWidget(b);
    }
    row->addStretch();
    return gearItemLabelled(f.field.label, segments);
}

// One of the field's options; a stored value no longer offered stays in the list.
QWidget* gearItemChoiceView(const GearFieldFacts& f)
{
    const GearField& field = f.field;
    const QString& stored = f.stored;
    const auto write = f.write;
    if (!f.mayEdit) return gearItemLabelled(field.label, stored.isEmpty() ? gearItemNotSet(QStringLiteral("Not set")) : new QLabel(stored));
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("gear-choice-") + field.id + u'-' + stored);
    box->addItem(QStringLiteral("Not set"), QString());
    for (const QString& o : field.options) box->addItem(o, o);
    // Without this entry a value dropped from the options would show as "Not set" although it is
    // still stored.
    if (!stored.isEmpty() && !field.options.contains(stored)) box->addItem(stored, stored);
    box->setCurrentIndex(std::max(0, box->findData(stored)));
    QObject::connect(box, &QComboBox::activated, box, [box, write](int i) {
        const QString v = box->itemData(i).toString();
        write(v.isEmpty() ? Json() : toJson(v));
    });
    return gearItemLabelled(field.label, box);
}

// The helicopter the item is on, shown by its registration.
QWidget* gearItemHelicopterView(const GearFieldFacts& f)
{
    const GearField& field = f.field;
    const QString& stored = f.stored;
    const auto write = f.write;
    const QList<Helicopter> helis = Lookups::helicopters(f.repo);
    QString shown;
    // Finds the name of the stored helicopter, using its id when the registration is empty. If no
    // helicopter matches, shown stays empty and a reader sees the stored id instead.
    for (const Helicopter& h : helis)
        if (h.id() == stored) shown = h.registration().isEmpty() ? h.id() : h.registration();
    if (!f.mayEdit)
        return gearItemLabelled(field.label, stored.isEmpty() ? gearItemNotSet(QStringLiteral("Not assigned"))
                                                              : new QLabel(shown.isEmpty() ? stored : shown));
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("gear-heli-") + field.id + u'-' + stored);
    box->addItem(QStringLiteral("Not assigned"), QString());
    // The registration is what is shown, but the id is the entry's data and so what gets stored.
    for (const Helicopter& h : helis) box->addItem(h.registration().isEmpty() ? h.id() : h.registration(), h.id());
    box->setCurrentIndex(std::max(0, box->findData(stored)));
    QObject::connect(box, &QComboBox::activated, box, [box, write](int i) {
        const QString v = box->itemData(i).toString();
        write(v.isEmpty() ? Json() : toJson(v));
    });
    return gearItemLabelled(field.label, box);
}

// Gathers the facts once and chooses the view. The facts live on this function's stack, so a view
// must be complete, with its handlers holding copies, before this returns.
QWidget* gearItemFieldView(Repo& repo, const GearItem& item, const GearField& field, bool mayEdit)
{
    const GearFieldFacts f{.repo = repo,
                           .item = item,
                           .field = field,
                           .stored = item.text(field.id),
                           .mayEdit = mayEdit,
                           .write = GearItemWrite{&repo, item.id(), GearItem::valueKey(field.id)}};
    QWidget* view = nullptr;
    // There is no default case: a new field kind needs its own case here, because view would stay
    // null and is used right after the switch.
    switch (field.kind) {
    case GearFieldKind::text:
    case GearFieldKind::notes:
    case GearFieldKind::number:
    case GearFieldKind::itemNumber: view = gearItemTextView(f); break;
    case GearFieldKind::date:
    case GearFieldKind::expiry: view = gearItemDateView(f); break;
    case GearFieldKind::position: view = gearItemPositionView(f); break;
    case GearFieldKind::status: view = gearItemStatusView(f); break;
    case GearFieldKind::choice: view = gearItemChoiceView(f); break;
    case GearFieldKind::helicopter: view = gearItemHelicopterView(f); break;
    }
    // Names the outermost widget after the field, so this replaces any object name a view gives
    // its own root; names of inner controls remain.
    view->setObjectName(QStringLiteral("gear-field-") + field.id);
    return view;
}

} // namespace

GearItemPage::GearItemPage(Repo& repo, const QString& itemId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gear-item-page"));
    // The builder captures the id, not the item, and looks up item, type and right to edit
    // whenever it runs, so a rebuilt page shows the store's current state.
    page_ = new BuiltPage(repo, QString(), [&repo, itemId](BuiltPage* self) -> QWidget* {
        const auto item = GearLookups::gearItem(repo, itemId);
        const auto type = item ? GearLookups::gearType(repo, item->typeId()) : std::nullopt;
        // Covers an item that has been removed and one whose type cannot be found, since the
        // fields come from the type.
        if (!item || !type) {
            self->scaffold()->setTitle(QString());
            return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Item not found"));
        }
        const QString label = item->label(*type);
        self->scaffold()->setTitle(type->name() + u' ' + label);
        const bool mayEdit = gearMayEdit(repo);
        auto* body = new PageBody(760);
        // Warnings for the item as of today stand above the card, in the order the rules return
        // them.
        for (const GearFlag& flag : GearRules::flags(*type, *item, MxRepo::today(repo))) {
            auto* line = new QLabel(flag.text);
            line->setObjectName(QStringLiteral("gear-flag-line"));
            line->setWordWrap(true);
            // The selector names the label, so the border and padding do not spread to other
            // widgets such as its tooltip.
            line->setStyleSheet(QStringLiteral("QLabel#gear-flag-line{background:%1;color:%2;border-left:3px solid %3;"
                                               "border-radius:4px;padding:8px 10px;}")
                                    .arg(cssColour(ScreenColours::now().flagPanel), cssColour(ScreenColours::now().onFill),
                                         GearColours::of(GearLists::toneOf(flag.severity)).name()));
            body->addWidget(line);
        }
        auto* card = new SectionCard(type->name(), {.icon = QStringLiteral("inventory_2")});
        // Fields appear in the order the type lists them, including those the item has no value
        // for.
        for (const GearField& f : type->fields()) card->addWidget(gearItemFieldView(repo, *item, f, mayEdit));
        body->addWidget(card);
        if (mayEdit) {
            auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove item"));
            remove->setObjectName(QStringLiteral("gear-remove-item"));
            // The label is captured as text, so the question names the item as it was when the
            // page was built.
            QObject::connect(remove, &QPushButton::clicked, self, [self, &repo, itemId, label] { gearItemRemove(self, repo, itemId, label); });
            body->addWidget(remove);
        }
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
