/*
 * Builds the company's website settings page: texts, contacts, page switches and photos, landing
 * sites and leg times. refresh runs on a store change and, the first time the person may edit,
 * calls load, which copies the stored settings into fields and maps, then buildPage, which lays
 * those fields out in four boxes. From then on the fields and maps are the page's state: the
 * rebuild methods redraw rows from them, and save gathers them into one JSON object for a single
 * patch. load must come before buildPage, since the boxes take their fields from what load filled.
 */
#include "ui/website/website_screen.h"

#include "flight/flight_log.h"
#include "line/line_types.h"
#include "line/website.h"
#include "model/json_members.h"
#include "model/person.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/booking/booking_format.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The operator's own data shown while the matching text is empty.
namespace websiteCompany {
// These are static objects set up at program start. The text table reads them on its first call,
// so texts() must not be called from another file's static initialiser, which may run before them.
const QString legalName = QStringLiteral("Brenvalda S.r.l.");
const QString vat = QStringLiteral("00000000000");
// The trailing underscore is needed: register is a reserved word in C++.
const QString register_ = QStringLiteral("REA 000000");
const QString address = QStringLiteral("Via dell'Aeroporto 1, Valdora");
const QString city = QStringLiteral("Valdora");
const QString pec = QStringLiteral("brenvalda@pec.example");
const QString bookingsPhone = QStringLiteral("+39 000 000 0001");
const QString switchboard = QStringLiteral("+39 000 000 0000");
const QString fax = QStringLiteral("+39 000 000 0009");
// One approval per line. The line breaks also decide the editor, since load gives a default that
// contains a newline a multi-line box.
const QString approvals = QStringLiteral("EASA Part 145 maintenance organisation\nEASA Part CAMO\nEASA Part 21 design changes\n"
                                         "Authorised service centre for light twin helicopters\n"
                                         "Authorised service centre for single-engine helicopters\nApproved engine line maintenance");
} // namespace websiteCompany

const QList<std::pair<QString, QString>>& websitePagesTable()
{
    // The keys are the names in the stored pages object. A key that also stands in the photos
    // table gets its show switch in that photo's row.
    static const QList<std::pair<QString, QString>> pages{{QStringLiteral("medical"), QStringLiteral("Medical flights")},
                                                          {QStringLiteral("offshore"), QStringLiteral("Offshore")},
                                                          {QStringLiteral("maintenance"), QStringLiteral("Maintenance")}};
    return pages;
}

const QList<std::pair<QString, QString>>& websitePhotosTable()
{
    static const QList<std::pair<QString, QString>> photos{{QStringLiteral("logo"), QStringLiteral("Logo (top of every page)")},
                                                           {QStringLiteral("icon"), QStringLiteral("Icon (browser tab)")},
                                                           {QStringLiteral("medical"), QStringLiteral("Medical flights photo")},
                                                           {QStringLiteral("offshore"), QStringLiteral("Offshore photo")},
                                                           {QStringLiteral("maintenance"), QStringLiteral("Maintenance photo")}};
    return photos;
}

bool websiteIsBlobId(const QString& s)
{
    // The size is tested first, so an empty or shortened id fails at once. Digits and lower-case a
    // to f pass; a single upper-case A makes the whole id invalid.
    if (s.size() != 64) return false;
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

QLabel* websiteNote(const QString& text, QWidget* parent = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f = scaledFont(f, 0.9);
    l->setFont(f);
    styleFromLook(l, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()); });
    return l;
}

// A rounded panel: the title in small spaced capitals, a muted note, then the content.
QFrame* websiteBox(const QString& title, const QString& note, QVBoxLayout** body)
{
    auto* box = new QFrame;
    // The title is part of the object name, web-box-TEXTS for example, so a changed title changes
    // that name too.
    box->setObjectName(QStringLiteral("web-box-") + title);
    box->setFrameShape(QFrame::StyledPanel);
    // body must point to a variable: it receives this layout, and the caller adds its content
    // there, below the heading and the note.
    auto* v = new QVBoxLayout(box);
    v->addWidget(BookingFormat::heading(title));
    if (!note.isEmpty()) v->addWidget(websiteNote(note));
    *body = v;
    return box;
}

// A labelled one-line field with its hint.
QWidget* websiteField(QLineEdit* field, const QString& label, const QString& hint = {})
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(1);
    v->addWidget(new QLabel(label));
    // The label is a separate widget with no buddy link, so the field needs the name set on itself
    // for screen readers.
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    v->addWidget(field);
    return w;
}

} // namespace

// The key is the name in the stored texts object and part of the field's object name, so renaming
// one cuts the link to a text already saved under the old key. The table is built once and handed
// out by reference.
const QList<WebsiteText>& WebsiteScreen::texts()
{
    using namespace websiteCompany;
    static const QList<WebsiteText> table = [] {
        QStringList stops;
        // The default subtitle follows the stop table: stops A, B and C give "A · B · C".
        for (const LineStops::Row& r : LineStops::rows()) stops.append(r.name);
        const auto line = QStringLiteral("Line flights");
        const auto med = QStringLiteral("Medical flights");
        const auto off = QStringLiteral("Offshore");
        const auto mx = QStringLiteral("Maintenance");
        const auto contact = QStringLiteral("Contact and footer");
        const auto legal = QStringLiteral("Legal and business details");
        // Marks a detail the operator has to supply: tbc("e.g. 14") gives "[to be completed: e.g.
        // 14]". It appears as a placeholder, so save does not write it.
        const auto tbc = [](const char* what) { return QStringLiteral("[to be completed: ") + QString::fromUtf8(what) + u']'; };
        return QList<WebsiteText>{
            {line, "home.title", "Title", "Line flights"},
            {line, "home.subtitle", "Under the title", stops.join(QStringLiteral(" · "))},
            {line, "home.empty", "When a day has no flights", "No flights on this day."},
            {med, "medical.title", "Tab name", "Medical flights"},
            {med, "medical.headline", "Headline", "Helicopter rescue and air ambulance"},
            {med, "medical.lead", "Line under the headline",
             "Air medical transport and helicopter emergency services for critical patients. Availability depends on the service and "
             "region: ask us."},
            {med, "medical.services", "Services (one per line)",
             "Helicopter emergency service (HEMS)\nCritical patients\nBio-containment\nNewborns and children\nHigh-risk pregnancy\n"
             "Planned medical escort\nOrgan transplant teams\nRepatriation\nHumanitarian missions"},
            {off, "offshore.title", "Tab name", "Offshore"},
            {off, "offshore.headline", "Headline", "Offshore helicopter services"},
            {off, "offshore.lead", "Line under the headline",
             "Crews to platforms, rigs and vessels, and medical evacuation, for the oil and gas industry."},
            {off, "offshore.services", "Services (one per line)",
             "Crew change to platforms, rigs and vessels\nMedical evacuation\nHOFO approved by ENAC\nRapid mobilisation, remote locations"},
            {mx, "maintenance.title", "Tab name", "Maintenance"},
            {mx, "maintenance.headline", "Headline", QStringLiteral("Helicopter maintenance in ") + city},
            {mx, "maintenance.lead", "Line under the headline",
             "EASA Part 145 maintenance organisation, with a mobile team for work anywhere."},
            {mx, "maintenance.approvals", "Approvals (one per line)", approvals},
            {mx, "maintenance.where", "Where", address + QStringLiteral(" (company headquarters)")},
            {mx, "maintenance.mobile", "Under the address", "Mobile team for work anywhere"},
            {contact, "contact.title", "Contact page title", "Contact"},
            {contact, "footer.legal", "Company line in the footer",
             QStringList{legalName, QStringLiteral("P.IVA ") + vat, register_}.join(QStringLiteral(" - "))},
            {legal, "legal.company", "Company name (legal form)", legalName},
            {legal, "legal.vat", "VAT number (P.IVA)", vat},
            {legal, "legal.rea", "Company register (REA)", register_},
            {legal, "legal.address", "Registered office", address},
            {legal, "legal.pec", "PEC (certified e-mail)", pec},
            {legal, "legal.capital", "Share capital", tbc("share capital, paid in full or not")},
            {legal, "legal.carrier", "Air operator certificate / licence (ENAC)", tbc("AOC or licence number")},
            {legal, "legal.insurance", "Passenger liability insurance", tbc("insurer and policy")},
            {legal, "legal.privacyEmail", "E-mail for privacy requests", tbc("privacy e-mail address")},
            {legal, "legal.dpo", "Data protection officer", tbc("DPO contact, or \"not appointed\"")},
            {legal, "legal.cancelDeadline", "Refund: free cancellation until (before departure)", tbc("e.g. 48 hours")},
            {legal, "legal.cancelFee", "Refund: charge for a late cancellation", tbc("e.g. 50% of the fare")},
            {legal, "legal.refundDays", "Refund: days to pay back", tbc("e.g. 14")},
        };
    }();
    return table;
}

QList<std::pair<QString, QString>> WebsiteScreen::defaultContacts()
{
    using namespace websiteCompany;
    // load uses these when the settings hold no contacts. The label Bookings has a meaning of its
    // own, told in the note of the contacts box.
    return {{QStringLiteral("Bookings"), bookingsPhone},
            {QStringLiteral("Switchboard"), switchboard},
            {QStringLiteral("Fax"), fax},
            {QStringLiteral("PEC"), pec},
            {QStringLiteral("Address"), address}};
}

// The leading slash makes the path absolute, so a path in the server address is replaced, not
// extended: an address ending in /a/b still gives /book/ on the same host.
QUrl WebsiteScreen::bookingUrl(const QString& serverAddress) { return QUrl(serverAddress).resolved(QUrl(QStringLiteral("/book/"))); }

// The options are completed before refresh runs, because refresh may build the page at once and
// buildPage asks serverAddress whether to show the open button. The repo is kept by reference and
// must outlive the page.
WebsiteScreen::WebsiteScreen(Repo& repo, WebsiteScreenOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("website-screen"));
    if (!options_.serverAddress)
        options_.serverAddress = [this]() -> std::optional<QString> {
            // Looked up at each call, not captured once. Without services there is no address, and
            // openWebsite then does nothing.
            AppServices* services = AppScope::of(this);
            return services ? services->session().serverAddress() : std::nullopt;
        };
    if (!options_.openUrl) options_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    connect(&repo_, &Repo::changed, this, &WebsiteScreen::refresh);
    refresh();
}

// No own record yet counts as no right to edit. The answer is worked out from the store at each
// call, so a changed record takes effect at the next refresh.
bool WebsiteScreen::mayEdit() const
{
    const SyncRecord* me = repo_.me();
    return me && WebsiteSettings::canEdit(Person(*me));
}

// Store changes matter only for the right to edit: loaded values stay while the page lives.
void WebsiteScreen::refresh()
{
    const bool may = mayEdit();
    // This branch runs once, because content_ is never set back to null.
    if (may && !content_) {
        if (hint_) BookingFormat::drop(hint_);
        hint_ = nullptr;
        if (!loaded_) load();
        buildPage();
    } else if (!may && !hint_) {
        // The built page is hidden, not deleted, so unsaved entries are still there if the right
        // comes back. The test of hint_ keeps a second hint from being added at the next store
        // change.
        if (content_) content_->hide();
        hint_ = new EmptyHint(QStringLiteral("language"), QStringLiteral("The website is set up by the company."));
        outer_->addWidget(hint_);
    } else if (may && content_ && hint_) {
        // The right came back after the page was built. load does not run again, so the page shows
        // what it held before.
        BookingFormat::drop(hint_);
        hint_ = nullptr;
        content_->show();
    }
}

// Fills the page's state and lays nothing out: the fields have no parent until a box takes them
// in. It runs once, so later store changes do not overwrite what is being typed.
void WebsiteScreen::load()
{
    const WebsiteSettings settings = WebsiteSettings::of(repo_);
    const JsonObject& stored = JsonMembers::map(settings.website, "texts");
    for (const WebsiteText& t : texts()) {
        const QString text = JsonMembers::stringOr(stored, t.key.toStdString()).trimmed();
        QWidget* field = nullptr;
        // The shape of the default picks the editor: medical.services has line breaks and gets a
        // box, medical.lead is one line and gets a line edit. textOf has to know both kinds.
        if (t.defaultText.contains(u'\n')) {
            auto* box = new QPlainTextEdit(text);
            box->setPlaceholderText(t.defaultText);
            const int line = box->fontMetrics().lineSpacing();
            // Room for four to eight lines plus 12 pixels: with a line spacing of 16 the box is 76
            // to 140 pixels high, and longer text scrolls.
            box->setMinimumHeight(4 * line + 12);
            box->setMaximumHeight(8 * line + 12);
            field = box;
        } else {
            auto* line = new QLineEdit(text);
            // The default is only a placeholder here, so a field left alone still counts as empty
            // in save.
            line->setPlaceholderText(t.defaultText);
            field = line;
        }
        field->setObjectName(QStringLiteral("web-text-") + t.key);
        textFields_.insert(t.key, field);
    }
    const QList<LineRoute> types = LineTypeLookups::lineTypes(repo_);
    for (const auto& [from, to] : WebsiteSettings::legsOf(types)) {
        const QString key = WebsiteSettings::legKey(from, to);
        const auto minutes = settings.legMinutes(from, to);
        // A leg without a stored time stays blank, which save reads as not set; a 0 would be
        // refused there.
        auto* field = new QLineEdit(minutes ? QString::number(*minutes) : QString());
        field->setObjectName(QStringLiteral("web-leg-") + key);
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        // legOrder_ keeps the order for drawing and saving, while the fields and the stop pairs
        // are looked up by the same key.
        legOrder_.append(key);
        legFields_.insert(key, field);
        legStops_.insert(key, {from, to});
    }
    groundField_ = new QLineEdit(QString::number(settings.groundMinutes()));
    groundField_->setObjectName(QStringLiteral("web-ground"));
    groundField_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Unlike the default texts, the default contacts go in as real field content, so the first
    // save writes them to the settings.
    const auto contacts = settings.contacts().value_or(defaultContacts());
    for (const auto& [label, value] : contacts) addContactRow(label, value);
    const JsonObject& pages = JsonMembers::map(settings.website, "pages");
    for (const auto& [key, name] : websitePagesTable()) {
        const Json* v = pages.if_contains(toStdView(key.toUtf8()));
        // Shown unless the stored value is the boolean false. A missing key or a value of another
        // type counts as true.
        pages_.insert(key, !(v && v->is_bool() && !v->as_bool()));
    }
    const JsonObject& photos = JsonMembers::map(settings.website, "photos");
    for (const auto& [key, label] : websitePhotosTable()) {
        const QString id = JsonMembers::stringOr(photos, key.toStdString()).trimmed();
        // A stored value that is not a well-formed id is treated as no photo: the row shows the
        // empty frame, and the next save leaves the key out.
        photos_.insert(key, websiteIsBlobId(id) ? std::optional(id) : std::nullopt);
    }
    // Read once and kept: routeBox, rebuildStop and save use this same list, so the rows on screen
    // and the stops written stay in step.
    stopOptions_ = LineTypeLookups::lineStopOptions(repo_);
    for (const auto& [key, name] : stopOptions_) stopSites_.insert(key, settings.stopSite(key));
    loaded_ = true;
}

// Only creates the two fields and appends them to the state. They have no parent and do not show
// until rebuildContacts gives them a row, so load can call this before contactsList_ exists.
void WebsiteScreen::addContactRow(const QString& label, const QString& value)
{
    auto* l = new QLineEdit(label);
    l->setPlaceholderText(QStringLiteral("Label"));
    l->setAccessibleName(QStringLiteral("Label"));
    auto* v = new QLineEdit(value);
    v->setPlaceholderText(QStringLiteral("Value"));
    v->setAccessibleName(QStringLiteral("Value"));
    contactRows_.append(std::pair<QLineEdit*, QLineEdit*>(l, v));
}

void WebsiteScreen::buildPage()
{
    content_ = new QWidget;
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(12, 8, 12, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(BookingFormat::heading(QStringLiteral("WEBSITE")));
    header->addStretch(1);
    // There is no button without a server address.
    if (options_.serverAddress && options_.serverAddress()) {
        auto* open = new QPushButton(materialIcon(QStringLiteral("open_in_new")), QStringLiteral("Open the website"));
        open->setObjectName(QStringLiteral("web-open"));
        connect(open, &QPushButton::clicked, this, &WebsiteScreen::openWebsite);
        header->addWidget(open);
    }
    auto* save = new QPushButton(materialIcon(QStringLiteral("save")), QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("web-save"));
    save->setDefault(true);
    // The local button pointer is also called save and hides the method, hence this->save(). The
    // returned bool is dropped, as save shows its own messages.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    header->addWidget(save);
    v->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    grid_ = new QGridLayout(inner);
    grid_->setContentsMargins(0, 0, 0, 0);
    // The order is fixed: placeBoxes reads texts, contacts, photos and route by index 0 to 3. The
    // boxes are made once and only moved afterwards, so typed text and opened sections survive a
    // change of columns.
    boxes_ = {textsBox(), contactsBox(), photosBox(), routeBox()};
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);
    // 0 matches neither one nor two columns, so the call below cannot return early and does the
    // first placing.
    columns_ = 0;
    placeBoxes();
    outer_->addWidget(content_);
}

// Two columns from 900 logical pixels: texts over contacts, photos over the route; one
// column below that, contacts last.
void WebsiteScreen::placeBoxes()
{
    // Resize events can also come before the page is built, while only the hint is shown.
    if (!grid_ || boxes_.size() != 4) return;
    const int want = width() >= 900 ? 2 : 1;
    // A width of 899 gives one column and 900 gives two. A resize from 950 to 1200 stops here, so
    // the layout is not torn down at every step of a drag.
    if (want == columns_) return;
    columns_ = want;
    for (QWidget* b : boxes_) {
        // removeWidget has no effect on a layout that does not hold the box, so the old
        // arrangement need not be known.
        grid_->removeWidget(b);
        if (left_) left_->removeWidget(b);
        if (right_) right_->removeWidget(b);
    }
    // The loop runs over pointers to the members, so each is null after its delete, and the next
    // call tests them before use. Deleting a column leaves the boxes alive, since a layout does
    // not own its widgets.
    for (QVBoxLayout** column : {&left_, &right_})
        if (*column) {
            grid_->removeItem(*column);
            delete *column;
            *column = nullptr;
        }
    // The row that takes the spare height is row 0 with two columns and row 4 with one. A grid
    // keeps a row's stretch when its items go, so the old value would still take space.
    for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowStretch(r, 0);
    QWidget* texts = boxes_[0];
    QWidget* contacts = boxes_[1];
    QWidget* photos = boxes_[2];
    QWidget* route = boxes_[3];
    if (want == 2) {
        // Each column is a stack of its own, so a tall box on one side does not push down the
        // lower box on the other, as shared grid rows would. The stretch at the end holds the
        // boxes at the top.
        const auto column = [this](QWidget* top, QWidget* below) {
            auto* stack = new QVBoxLayout;
            stack->setSpacing(grid_->verticalSpacing());
            stack->addWidget(top);
            stack->addWidget(below);
            stack->addStretch(1);
            return stack;
        };
        left_ = column(texts, contacts);
        right_ = column(photos, route);
        grid_->addLayout(left_, 0, 0);
        grid_->addLayout(right_, 0, 1);
        grid_->setRowStretch(0, 1);
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 1);
    } else {
        // Each box spans both columns, so column stretches left from the wide arrangement do not
        // narrow it. Row 4 stays empty and takes the spare height.
        grid_->addWidget(texts, 0, 0, 1, 2);
        grid_->addWidget(photos, 1, 0, 1, 2);
        grid_->addWidget(route, 2, 0, 1, 2);
        grid_->addWidget(contacts, 3, 0, 1, 2);
        grid_->setRowStretch(4, 1);
    }
}

void WebsiteScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBoxes();
}

QWidget* WebsiteScreen::textsBox()
{
    QVBoxLayout* body = nullptr;
    QFrame* box = websiteBox(QStringLiteral("TEXTS"), QStringLiteral("Empty: the website's own text (shown in grey)"), &body);
    // Sections come in the order of their first row in the table, each once. A row added under an
    // existing section lands in that section's tile, wherever it stands in the table.
    QStringList sections;
    for (const WebsiteText& t : texts())
        if (!sections.contains(t.section)) sections.append(t.section);
    for (const QString& section : sections) {
        auto* tile = new QToolButton;
        tile->setObjectName(QStringLiteral("web-page-") + section);
        tile->setText(section);
        tile->setCheckable(true);
        tile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tile->setArrowType(Qt::RightArrow);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* inside = new QWidget;
        inside->setObjectName(QStringLiteral("web-page-body-") + section);
        auto* iv = new QVBoxLayout(inside);
        iv->setContentsMargins(12, 0, 0, 0);
        for (const WebsiteText& t : texts()) {
            if (t.section != section) continue;
            auto* w = new QWidget;
            auto* fv = new QVBoxLayout(w);
            fv->setContentsMargins(0, 2, 0, 2);
            fv->setSpacing(1);
            fv->addWidget(new QLabel(t.label));
            // The field made by load gets its parent here through the layout; textFields_ still
            // points to it for textOf.
            fv->addWidget(textFields_.value(t.key));
            iv->addWidget(w);
        }
        inside->hide();
        // Closing a section only hides it: the fields stay alive, and save reads them whether the
        // section is open or not.
        connect(tile, &QToolButton::toggled, inside, [tile, inside](bool open) {
            inside->setVisible(open);
            tile->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        body->addWidget(tile);
        body->addWidget(inside);
    }
    return box;
}

QWidget* WebsiteScreen::contactsBox()
{
    QVBoxLayout* body = nullptr;
    QFrame* box =
        websiteBox(QStringLiteral("CONTACTS"), QStringLiteral("On the Contact page; the one called \"Bookings\" is the booking phone"), &body);
    auto* list = new QWidget;
    // Has to be set before rebuildContacts is called, which empties and refills this layout.
    contactsList_ = new QVBoxLayout(list);
    contactsList_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(list);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a contact"));
    add->setObjectName(QStringLiteral("web-contact-add"));
    connect(add, &QPushButton::clicked, this, [this] {
        // The new row starts empty, and save skips it as long as its label stays empty.
        addContactRow({}, {});
        rebuildContacts();
    });
    body->addWidget(add, 0, Qt::AlignLeft);
    rebuildContacts();
    return box;
}

// Redraws the rows from contactRows_, which holds the real state; the layout is only a view of it.
// The fields move from their old rows into new ones, so typed text is kept.
void WebsiteScreen::rebuildContacts()
{
    while (QLayoutItem* item = contactsList_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The fields live on in the page's state; only their row goes.
            for (auto& [l, v] : contactRows_) {
                // Qt deletes children with their parent, so the fields must be out before the row
                // is dropped. The fields of a newly added contact have no parent yet and are left
                // alone.
                if (l->parentWidget() == w) l->setParent(nullptr);
                if (v->parentWidget() == w) v->setParent(nullptr);
            }
            BookingFormat::drop(w);
        }
        // takeAt hands over the layout item, and deleting that does not delete the widget it held.
        delete item;
    }
    for (int i = 0; i < contactRows_.size(); ++i) {
        QLineEdit* label = contactRows_[i].first;
        QLineEdit* value = contactRows_[i].second;
        // Names follow the position: when the second of three rows is removed, the old third row
        // becomes web-contact-label-1.
        label->setObjectName(QStringLiteral("web-contact-label-%1").arg(i));
        value->setObjectName(QStringLiteral("web-contact-value-%1").arg(i));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(label, 2);
        h->addWidget(value, 3);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("web-contact-remove-%1").arg(i));
        remove->setIcon(materialIcon(QStringLiteral("close")));
        // Named before its tooltip, which would name it otherwise: which line it removes.
        remove->setAccessibleName(QStringLiteral("Remove contact %1").arg(i + 1));
        remove->setToolTip(QStringLiteral("Remove"));
        // The row is found by its label field, not by a captured index, so the handler does not
        // depend on positions staying the same.
        connect(remove, &QToolButton::clicked, this, [this, label] {
            for (int j = 0; j < contactRows_.size(); ++j)
                if (contactRows_[j].first == label) {
                    const auto gone = contactRows_.takeAt(j);
                    // The pair is already out of contactRows_, so rebuildContacts will not detach
                    // these fields; without this they would still be children of the row it drops.
                    gone.first->setParent(nullptr);
                    gone.second->setParent(nullptr);
                    // Deleted later: the click that asked for it is still running.
                    gone.first->deleteLater();
                    gone.second->deleteLater();
                    break;
                }
            rebuildContacts();
        });
        h->addWidget(remove);
        contactsList_->addWidget(row);
    }
}

QWidget* WebsiteScreen::photosBox()
{
    QVBoxLayout* body = nullptr;
    QFrame* box = websiteBox(QStringLiteral("PAGES AND PHOTOS"), QStringLiteral("Line flights always shows"), &body);
    auto* rows = new QWidget;
    photoRows_ = new QVBoxLayout(rows);
    photoRows_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(rows);
    body->addWidget(websiteNote(QStringLiteral("Without a photo chosen here, the server's own photo for the page is used.")));
    rebuildPhotos();
    return box;
}

// Runs after a photo is chosen or removed and draws the rows anew. The switches take their
// position from pages_, so an unsaved change survives the redraw.
void WebsiteScreen::rebuildPhotos()
{
    BookingFormat::dropAll(photoRows_);
    for (const auto& [key, label] : websitePhotosTable()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("web-photo-") + key);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        // With an id the row gets the picture and a Remove button; without one it gets a frame of
        // the same 96 by 60 size, so the labels stay in line.
        const std::optional<QString> id = photos_.value(key);
        if (id) {
            auto* image = new BlobImage(repo_, id, {.fit = ImageFit::cover, .width = 96, .height = 60});
            image->setObjectName(QStringLiteral("web-photo-image-") + key);
            image->setFixedSize(96, 60);
            h->addWidget(image);
        } else {
            auto* frame = new QLabel;
            frame->setFixedSize(96, 60);
            frame->setAlignment(Qt::AlignCenter);
            // The pixmap is painted in a theme colour, so a change of look needs a new pixmap as
            // well as a new style sheet.
            followLook(frame, [this, frame](const DisplayTheme& theme) {
                frame->setPixmap(materialIconPixmap(QStringLiteral("image"), 28, theme.scheme.outline, devicePixelRatioF()));
                frame->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(theme.scheme.surfaceContainerHighest.name()));
            });
            h->addWidget(frame);
        }
        h->addWidget(new QLabel(label), 1);
        auto* choose = new QPushButton(QStringLiteral("Choose photo"));
        choose->setObjectName(QStringLiteral("web-photo-choose-") + key);
        connect(choose, &QPushButton::clicked, this, [this, key] { pickPhoto(key); });
        h->addWidget(choose);
        if (id) {
            auto* remove = new QPushButton(QStringLiteral("Remove"));
            remove->setObjectName(QStringLiteral("web-photo-remove-") + key);
            remove->setAccessibleName(QStringLiteral("Remove ") + label);
            connect(remove, &QPushButton::clicked, this, [this, key] {
                // Only the page's state changes; the stored photo stays until save. The redraw
                // waits for the event loop, because it drops the very button whose click is being
                // handled.
                photos_[key] = std::nullopt;
                QTimer::singleShot(0, this, &WebsiteScreen::rebuildPhotos);
            });
            h->addWidget(remove);
        }
        // logo and icon are not in pages_, so their rows get no switch.
        if (pages_.contains(key)) {
            auto* show = new ToggleSwitch;
            show->setObjectName(QStringLiteral("web-show-") + key);
            show->setToolTip(QStringLiteral("Show this page on the website"));
            show->setChecked(pages_.value(key));
            connect(show, &ToggleSwitch::toggled, this, [this, key](bool on) { pages_[key] = on; });
            h->addWidget(show);
        }
        photoRows_->addWidget(row);
    }
}

// key is taken by value, so the coroutine keeps its own copy while it waits, whatever becomes of
// the button and its handler.
QCoro::Task<> WebsiteScreen::pickPhoto(QString key)
{
    // The page may be closed while the picture is being chosen. self is null then, and the check
    // after the wait leaves before the page's members are touched.
    QPointer<WebsiteScreen> self(this);
    PhotoPickOptions options;
    options.failedPrefix = QStringLiteral("Could not load the picture: ");
    const std::optional<QString> id = co_await pickAndStorePhoto(this, repo_, options);
    // Without an id the row keeps the photo it had.
    if (!self || !id) co_return;
    self->photos_[key] = *id;
    self->rebuildPhotos();
}

QWidget* WebsiteScreen::routeBox()
{
    QStringList types;
    // Makes the note under the heading: a type named T with stops A, B and C gives "T: A → B → C",
    // with " · " between types.
    for (const LineRoute& t : LineTypeLookups::lineTypes(repo_)) {
        QStringList names;
        for (const QString& s : t.stops) names.append(t.stopName(s));
        types.append(t.name + QStringLiteral(": ") + names.join(QStringLiteral(" → ")));
    }
    QVBoxLayout* body = nullptr;
    QFrame* box = websiteBox(QStringLiteral("LINE ROUTE"), types.join(QStringLiteral(" · ")), &body);
    for (const auto& [key, name] : stopOptions_) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("web-stop-row-") + key);
        new QVBoxLayout(holder);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        // Stored before rebuildStop runs, which looks its holder up by key. The holder stays in
        // the box, so a redrawn row keeps its place among the stops.
        stopRows_.insert(key, holder);
        body->addWidget(holder);
        rebuildStop(key);
    }
    body->addWidget(new QLabel(QStringLiteral("Flight time of each leg (minutes)")));
    for (const QString& key : legOrder_) {
        // The label comes from the stop pair kept by load, so the key need not be taken apart.
        const auto [from, to] = legStops_.value(key);
        body->addWidget(websiteField(legFields_.value(key), LineTypeLookups::lineStopName(repo_, from) + QStringLiteral(" – ") +
                                                               LineTypeLookups::lineStopName(repo_, to)));
    }
    body->addWidget(websiteField(groundField_, QStringLiteral("On the ground at a stop")));
    body->addWidget(websiteNote(QStringLiteral("With every leg time set, the website shows the time at each stop.")));
    return box;
}

// Redraws the row of one stop from stopSites_ and leaves the other stops alone. A key without a
// holder is ignored.
void WebsiteScreen::rebuildStop(const QString& key)
{
    QWidget* holder = stopRows_.value(key);
    if (!holder) return;
    BookingFormat::dropAll(holder->layout());
    QString name;
    for (const auto& [k, n] : stopOptions_)
        if (k == key) name = n;
    auto* row = new QWidget;
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(1);
    v->addWidget(new QLabel(name + QStringLiteral(": landing site")));
    auto* h = new QHBoxLayout;
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("web-stop-") + key);
    // Row 0 carries an empty id, which the handler below turns back into no value.
    combo->addItem(QStringLiteral("Automatic"), QString());
    for (const LandingSite& site : LandingSiteLookups::landingSites(repo_)) combo->addItem(site.name(), site.id());
    const std::optional<QString> chosen = stopSites_.value(key);
    // findData gives -1 for an id that is not in the list; max turns that into 0, so the combo is
    // not left without a selection.
    combo->setCurrentIndex(chosen ? std::max(0, combo->findData(*chosen)) : 0);
    const auto relinkStop = [this, key] {
        // No value means Automatic again, and save then erases the stop's entry. The rebuild is
        // put off because the relink button sits in the row that goes.
        stopSites_[key] = std::nullopt;
        QTimer::singleShot(0, this, [this, key] { rebuildStop(key); });
    };
    // activated comes only from a choice by the user, so the setCurrentIndex above cannot start
    // another rebuild.
    connect(combo, &QComboBox::activated, this, [this, key, combo](int i) {
        const QString id = combo->itemData(i).toString();
        stopSites_[key] = id.isEmpty() ? std::nullopt : std::optional(id);
        // Waits until the combo has finished its signal, as rebuildStop drops the row it is in.
        // With this as context, the call is skipped if the page is gone by then.
        QTimer::singleShot(0, this, [this, key] { rebuildStop(key); });
    });
    h->addWidget(combo, 1);
    QString note;
    if (chosen) {
        note = LinkedLook::helper(false, true);
        auto* relink = LinkedLook::relink(relinkStop);
        relink->setObjectName(QStringLiteral("web-stop-relink-") + key);
        h->addWidget(relink);
    } else {
        WebsiteSettings stored = WebsiteSettings::of(repo_);
        if (LineRouteLookups::lineStopSite(repo_, key, stored)) {
            QWidget* bolt = LinkedLook::bolt(QStringLiteral("From the line stop on the Map"));
            bolt->setObjectName(QStringLiteral("web-stop-bolt-") + key);
            h->addWidget(bolt);
        } else {
            note = QStringLiteral("Automatic: none found, add it on the Map");
        }
    }
    v->addLayout(h);
    if (!note.isEmpty()) {
        auto* n = websiteNote(note);
        n->setObjectName(QStringLiteral("web-stop-note-") + key);
        v->addWidget(n);
    }
    holder->layout()->addWidget(row);
}

void WebsiteScreen::openWebsite()
{
    // Asked again at the click, because the address may have changed since the button was made.
    const std::optional<QString> server = options_.serverAddress ? options_.serverAddress() : std::nullopt;
    if (server) options_.openUrl(bookingUrl(*server));
}

QString WebsiteScreen::textOf(const QString& key) const
{
    QWidget* w = textFields_.value(key);
    // Which cast matches depends on the editor load chose. An unknown key gives a null widget,
    // which fails both and returns an empty text.
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return box->toPlainText();
    return {};
}

// An entry refused below returns false before the patch is made, so a refused save writes nothing,
// not even the entries that passed.
bool WebsiteScreen::save()
{
    const WebsiteSettings stored = WebsiteSettings::of(repo_);
    // Legs and stops start from the stored objects, so entries for legs and stops that this page
    // does not list are carried over.
    JsonObject legs = JsonMembers::map(stored.website, "legs");
    JsonObject stops = JsonMembers::map(stored.website, "stops");
    for (const QString& key : legOrder_) {
        const auto [from, to] = legStops_.value(key);
        const QString text = legFields_.value(key)->text().trimmed();
        bool ok = false;
        const int minutes = text.toInt(&ok);
        // Blank is allowed and means not set. 0, 600 and "12a" are refused; 1 and 599 pass.
        if (!text.isEmpty() && (!ok || minutes < 1 || minutes > 599)) {
            showMessage(this, QStringLiteral("Flight times in minutes, 1 to 599"), {.error = true});
            return false;
        }
        // Drops an entry stored for the opposite direction, so it does not stay beside the one
        // written below. It has to come before the write, which would be lost if both directions
        // gave the same key.
        legs.erase(WebsiteSettings::legKey(to, from).toStdString());
        if (text.isEmpty()) legs.erase(key.toStdString());
        else legs[key.toStdString()] = minutes;
    }
    // The reader takes 0 to 239 minutes; a larger value would be written and then read as 5.
    const QString groundText = groundField_->text().trimmed();
    bool groundOk = false;
    const int ground = groundText.toInt(&groundOk);
    // Only a number that is too large stops the save. An empty or unreadable text or a negative
    // number passes here and leaves the key out at the end.
    if (groundOk && ground > 239) {
        showMessage(this, QStringLiteral("Time on the ground in minutes, 0 to 239"), {.error = true});
        return false;
    }
    for (const auto& [key, name] : stopOptions_) {
        const std::optional<QString> site = stopSites_.value(key);
        // Automatic is stored as no entry, so an earlier choice has to be erased from the copied
        // object.
        if (site) stops[key.toStdString()] = ::toJson(*site);
        else stops.erase(key.toStdString());
    }

    // Starts empty, unlike legs and stops: a key is in the patched object only if it is put in
    // here.
    JsonObject website;
    JsonObject textsOut;
    for (const WebsiteText& t : texts()) {
        const QString text = textOf(t.key).trimmed();
        // An emptied text is left out, not written as an empty string; spaces alone count as
        // empty.
        if (!text.isEmpty()) textsOut[t.key.toStdString()] = ::toJson(text);
    }
    website["texts"] = std::move(textsOut);
    JsonArray contacts;
    for (const auto& [l, v] : contactRows_) {
        const QString label = l->text().trimmed();
        // A row is written only with a label: a value alone is dropped, while a label with an
        // empty value is kept.
        if (label.isEmpty()) continue;
        JsonObject c;
        c["label"] = ::toJson(label);
        c["value"] = ::toJson(v->text().trimmed());
        contacts.push_back(Json(std::move(c)));
    }
    website["contacts"] = std::move(contacts);
    JsonObject pages;
    // Each page gets an explicit true or false, so load finds a boolean for it next time.
    for (const auto& [key, name] : websitePagesTable()) pages[key.toStdString()] = pages_.value(key, true);
    website["pages"] = std::move(pages);
    JsonObject photos;
    // A key without a photo is left out, and load reads the gap as no photo.
    for (const auto& [key, label] : websitePhotosTable())
        if (const std::optional<QString> id = photos_.value(key)) photos[key.toStdString()] = ::toJson(*id);
    website["photos"] = std::move(photos);
    website["stops"] = std::move(stops);
    website["legs"] = std::move(legs);
    // 0 is a real value and is written, unlike an empty field.
    if (groundOk && ground >= 0) website["groundMinutes"] = ground;
    // If the patch makes the repo signal a change, refresh finds the page already built and leaves
    // the fields as they are.
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{{QStringLiteral("website"), Json(std::move(website))}});
    showMessage(this, QStringLiteral("Saved: the website shows it now"));
    return true;
}
