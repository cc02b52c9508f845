/*
 * Shows the page on which a procedure is edited: a form and a map pane, both working on one draft,
 * draft_. Typing writes straight into draft_; whatever alters the fix list goes through changed(),
 * which redraws the fix cards and the map and fits the view. The record is patched only in save(),
 * though a picked photo is stored as a blob at once. The flat map needs a server client, which is
 * looked for when the editor is shown. Pickers, dialogs and the 3D page answer later, so their
 * handlers check the editor or the fix index again before they act.
 */
#include "ui/procedures/procedure_editor.h"

#include "flight/flight_log.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "model/sync_record.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/image_prep.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/procedures/procedure_3d_view.h"
#include "ui/procedures/procedure_fix_dialog.h"
#include "ui/procedures/procedure_map.h"
#include "ui/procedures/procedures_parts.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/shared/fleet/cat_a_site_card.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/map_projection.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/shared/map/place_search.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/work_threads.h"
#include "model/number.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoroFuture>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <cmath>

namespace {

using namespace ProcedureText;

// The type box offers these in this order. A kind missing here would leave the box blank for a
// procedure of that kind, since findData would give -1.
constexpr std::array procEditorKinds{ProcedureKind::approach, ProcedureKind::departure, ProcedureKind::arrival,
                                     ProcedureKind::heliportPins, ProcedureKind::siteCard, ProcedureKind::other};

// A fix's title (role mark, name, missed) over its position, altitude, course and speed.
QString procEditorFixText(const ProcFix& f)
{
    QStringList titleParts;
    // Empty parts are left out before joining, so a fix without a role mark or name gets no stray
    // spaces in its title.
    for (const QString& part : {mark(f.role), f.name.trimmed(), f.missed ? QStringLiteral("(missed)") : QString()})
        if (!part.isEmpty()) titleParts.append(part);
    QStringList sub;
    sub.append(f.lat && f.lon ? QString::number(*f.lat, 'f', 4) + QStringLiteral(", ") + QString::number(*f.lon, 'f', 4)
                              : QStringLiteral("no position"));
    if (f.altFt) sub.append(f.altLabel());
    // Rounded and padded to three digits: a course of 59.6 shows as "crs 060°".
    if (f.courseDeg)
        sub.append(QStringLiteral("crs %1°").arg(static_cast<long long>(std::round(*f.courseDeg)), 3, 10, QLatin1Char('0')));
    if (f.speedKt) sub.append(QStringLiteral("%1 kt").arg(static_cast<long long>(std::round(*f.speedKt))));
    // The label reads this as rich text, so names are escaped or a "<" in one would be taken for
    // markup. Both values go into a single arg call, which keeps a "%2" typed in a name from being
    // replaced by the second line.
    return QStringLiteral("<b>%1</b><br><small>%2</small>")
        .arg(titleParts.join(QLatin1Char(' ')).toHtmlEscaped(), sub.join(QStringLiteral(" · ")).toHtmlEscaped());
}

} // namespace

ProcedureEditor::ProcedureEditor(Repo& repo, Options options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("procedure-editor"));
    // An id that finds no procedure is treated like no id: the editor opens on a fresh draft with
    // a new id, and the title says so.
    const std::optional<Procedure> procedure =
        options_.procedureId ? ProcedureLookups::procedure(repo_, options_.procedureId) : std::nullopt;
    draft_ = procedure ? ProcedureDraft::of(*procedure) : ProcedureDraft::fresh(&repo_, options_.siteId);
    // The baseline for save() comes from the draft's own texts, not from the record. Both sides
    // then carry the same rounding: a stored latitude of 40.7375012 shows as 40.73750 and doesn't
    // count as a change unless the text is edited. It has to be taken before anything can alter
    // the draft.
    opened_ = draft_.changes();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("procedure-bar"));
    auto* barLayout = new QHBoxLayout(bar);
    auto* title = new QLabel(procedure ? QStringLiteral("Edit procedure") : QStringLiteral("New procedure"));
    title->setObjectName(QStringLiteral("procedure-title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    barLayout->addWidget(title, 1);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("procedure-save"));
    saveButton->setFlat(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    barLayout->addWidget(saveButton);
    if (options_.embedded) {
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("procedure-close"));
        close->setIcon(materialIcon(QStringLiteral("close")));
        close->setToolTip(QStringLiteral("Close"));
        // Closing goes straight to leave(), so the draft is given up and the record stays as it
        // was.
        connect(close, &QToolButton::clicked, this, [this] { leave(); });
        barLayout->addWidget(close);
    }
    outer->addWidget(bar);

    auto* body = new QWidget;
    split_ = new QBoxLayout(QBoxLayout::TopToBottom, body);
    split_->setContentsMargins(0, 0, 0, 0);
    split_->setSpacing(0);
    pane_ = buildMapPane();
    form_ = buildForm();
    split_->addWidget(pane_);
    split_->addWidget(form_, 1);
    outer->addWidget(body, 1);
    // Both need the widgets made by buildMapPane and buildForm, so they come last. No tiles are
    // attached yet, so the pane starts with the notice and showEvent brings in the map.
    refreshFixes();
    refreshMap();
}

void ProcedureEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same width can give two layouts: at 800 an embedded editor puts form and map side by
    // side, while one opened as a page stacks them.
    const bool wide = width() >= (options_.embedded ? 760 : 900);
    if (wide) {
        // The map pane was added first, so running right to left puts it on the right and the form
        // on the left.
        split_->setDirection(QBoxLayout::RightToLeft);
        form_->setFixedWidth(460);
        form_->setMaximumHeight(QWIDGETSIZE_MAX);
        // The stacked layout fixes the pane's height, which sets minimum and maximum alike; both
        // must be released here or the map would stay 260 high beside the form.
        pane_->setMinimumHeight(0);
        pane_->setMaximumHeight(QWIDGETSIZE_MAX);
        split_->setStretchFactor(pane_, 1);
        split_->setStretchFactor(form_, 0);
    } else {
        split_->setDirection(QBoxLayout::TopToBottom);
        // The reverse case: the fixed 460 of the wide layout is released, or the form could not
        // follow a narrower window.
        form_->setMinimumWidth(0);
        form_->setMaximumWidth(QWIDGETSIZE_MAX);
        pane_->setFixedHeight(260);
        split_->setStretchFactor(pane_, 0);
        split_->setStretchFactor(form_, 1);
    }
}

QLineEdit* ProcedureEditor::field(const QString& key, const QString& label, QString ProcedureDraft::*member,
                                  QVBoxLayout* into)
{
    // Binds one text of the draft to one line edit through a member pointer. The signal used is
    // textEdited, which fires for typing but not for setText, so code that fills an edit itself
    // must write the draft as well. With no layout given, the label is unused and the caller
    // places the edit.
    auto* edit = ProcedureParts::line(key, draft_.*member);
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) { draft_.*member = text; });
    if (into) into->addWidget(ProcedureParts::labelled(label, edit));
    return edit;
}

QWidget* ProcedureEditor::buildForm()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("procedure-form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(14);

    // The order of these calls is the order on the form.
    addProcedureNameFields(column);
    const ProcedureSiteFields site = addProcedureSiteFields(column);
    addProcedureCourseFields(column);
    addProcedureHeliType(column);
    RepoBuilder* catA = addProcedureCatA(column);
    // Comes after both parts exist: picking a site writes into the site edits and has the Category
    // A box rebuilt.
    connectProcedureSiteFill(site, catA);
    addProcedureProfileBox(column);
    addProcedureTextBoxes(column);
    addProcedureVisionBox(column);
    addProcedureFixesHead(column);
    if (!draft_.unreadable.isEmpty()) addProcedureUnreadable(column);
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void ProcedureEditor::addProcedureNameFields(QVBoxLayout* column)
{
    field(QStringLiteral("procedure-name"), QStringLiteral("Name (e.g. RNP RWY 24, Heliport PinS)"), &ProcedureDraft::name, column);
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("procedure-kind"));
    for (ProcedureKind k : procEditorKinds) kind->addItem(label(k), key(k));
    // Setting the index here doesn't write back into the draft, because activated fires only for a
    // choice made by the person.
    kind->setCurrentIndex(kind->findData(key(draft_.kind)));
    connect(kind, &QComboBox::activated, this, [this, kind] { draft_.kind = parseProcedureKind(kind->currentData().toString()); });
    column->addWidget(ProcedureParts::labelled(QStringLiteral("Type"), kind));
}

ProcedureEditor::ProcedureSiteFields ProcedureEditor::addProcedureSiteFields(QVBoxLayout* column)
{
    ProcedureSiteFields f;
    // The label is empty because no layout is passed; the row below adds the visible one.
    auto* ident = f.ident = field(QStringLiteral("procedure-ident"), {}, &ProcedureDraft::ident, nullptr);
    auto* site = f.site = field(QStringLiteral("procedure-site"), {}, &ProcedureDraft::site, nullptr);
    column->addWidget(ProcedureParts::row({{ProcedureParts::labelled(QStringLiteral("Aerodrome / heliport code"), ident), 1},
                                     {ProcedureParts::labelled(QStringLiteral("Aerodrome / heliport name"), site), 2}}));

    auto* sites = f.sites = new QComboBox;
    sites->setObjectName(QStringLiteral("procedure-landing-site"));
    sites->addItem(QStringLiteral("None"), QString());
    for (const LandingSite& s : LandingSiteLookups::landingSites(repo_)) sites->addItem(s.displayName(), s.id());
    // A site id that is no longer in the list gives -1, and max turns that into 0, the "None"
    // entry. The draft keeps its id until the person picks an entry.
    sites->setCurrentIndex(std::max(0, sites->findData(draft_.siteId)));
    column->addWidget(ProcedureParts::labelled(QStringLiteral("Landing site of the app (optional)"), sites));

    auto* coords = f.coords = field(QStringLiteral("procedure-coords"), {}, &ProcedureDraft::coords, nullptr);
    auto* coordsBox = ProcedureParts::labelled(QStringLiteral("Position (40.7375, 15.0535 or N40°44.25' E015°03.21')"), coords);
    coordsError_ = new QLabel(QStringLiteral("Not a position"));
    coordsError_->setObjectName(QStringLiteral("procedure-coords-error"));
    styleFromLook(coordsError_, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).red)); });
    coordsBox->layout()->addWidget(coordsError_);
    column->addWidget(coordsBox);
    const auto coordsState = [this] {
        // An empty position is allowed, so the error shows only for text that is there and can't
        // be read.
        coordsError_->setVisible(!draft_.coords.trimmed().isEmpty() && !draft_.point());
    };
    coordsState();
    // Handed on to connectProcedureSiteFill, which sets the position by code and must refresh the
    // error itself.
    f.coordsState = coordsState;
    connect(coords, &QLineEdit::textEdited, this, [this, coordsState] {
        // Slots run in the order they were connected, and field() connected first, so
        // draft_.coords already holds the new text when it is checked here.
        coordsState();
        changed();
    });

    auto* elev = f.elev = field(QStringLiteral("procedure-elevation"), {}, &ProcedureDraft::elev, nullptr);
    auto* tdp = field(QStringLiteral("procedure-tdp"), {}, &ProcedureDraft::tdp, nullptr);
    // The flat map ignores the elevation, but the profile view and the 3D page are drawn with it.
    // No point moves, so the view isn't fitted again.
    connect(elev, &QLineEdit::textEdited, this, [this] { refreshMap(); });
    column->addWidget(ProcedureParts::row({{ProcedureParts::labelled(QStringLiteral("Elevation (ft)"), elev), 1},
                                     {ProcedureParts::labelled(QStringLiteral("TDP/LDP AGL (ft)"), tdp), 1}}));
    return f;
}

void ProcedureEditor::addProcedureCourseFields(QVBoxLayout* column)
{
    // The whole list is saved, but path building takes only the first course that reads as a
    // number, 060 in the label's example.
    field(QStringLiteral("procedure-courses"), QStringLiteral("Approach / departure courses (060, 265)"), &ProcedureDraft::courses, column);
    auto* from = field(QStringLiteral("procedure-sector-from"), {}, &ProcedureDraft::secFrom, nullptr);
    auto* to = field(QStringLiteral("procedure-sector-to"), {}, &ProcedureDraft::secTo, nullptr);
    auto* nm = field(QStringLiteral("procedure-sector-nm"), {}, &ProcedureDraft::secNm, nullptr);
    column->addWidget(ProcedureParts::row({{ProcedureParts::labelled(QStringLiteral("Approach sector from (°)"), from), 1},
                                     {ProcedureParts::labelled(QStringLiteral("to (°, clockwise)"), to), 1},
                                     {ProcedureParts::labelled(QStringLiteral("Radius (NM)"), nm), 1}}));
}

void ProcedureEditor::addProcedureHeliType(QVBoxLayout* column)
{
    auto* heli = new QComboBox;
    heli->setObjectName(QStringLiteral("procedure-heli-type"));
    heli->addItem(QStringLiteral("All helicopters"), QString());
    for (const HeliType& t : Lookups::heliTypes(repo_)) heli->addItem(t.record().str(u"name").value_or(QString()), t.id());
    // As with the landing site, an id that isn't listed falls to the first entry on screen without
    // changing the draft.
    heli->setCurrentIndex(std::max(0, heli->findData(draft_.heliType)));
    connect(heli, &QComboBox::activated, this, [this, heli] { draft_.heliType = heli->currentData().toString(); });
    column->addWidget(ProcedureParts::labelled(QStringLiteral("Helicopter type (a variant for one type; none = all)"), heli));
}

// The Category A choices of the chosen landing site, drawn here by their eye buttons.
RepoBuilder* ProcedureEditor::addProcedureCatA(QVBoxLayout* column)
{
    auto* catA = new RepoBuilder(repo_, [this]() -> QWidget* {
        // The builder reads the site from the draft each time it runs, so the card follows a new
        // choice only after scheduleRebuild. Without a site it still has to return a widget, here
        // an empty one.
        if (draft_.siteId.isEmpty()) return new QWidget;
        return new CatASiteCard(repo_, draft_.siteId, [this](const QString& typeKey, const CatAChoice& choice) {
            // On a problem the fixes are untouched and only the message appears. On success the
            // whole fix list has been replaced in the draft, hand-edited fixes included, and it
            // reaches the record on Save.
            if (const auto problem = draft_.previewCatA(typeKey, choice)) {
                showMessage(this, *problem, {.error = true});
                return;
            }
            changed();
        });
    });
    catA->setObjectName(QStringLiteral("procedure-cat-a"));
    column->addWidget(catA);
    return catA;
}

// Picking a landing site fills the site fields still empty from it.
void ProcedureEditor::connectProcedureSiteFill(const ProcedureSiteFields& f, RepoBuilder* catA)
{
    // The widgets are captured one by one because the struct they come in is a local of buildForm
    // and is gone by the time a site is picked.
    connect(f.sites, &QComboBox::activated, this,
            [this, sites = f.sites, site = f.site, ident = f.ident, coords = f.coords, elev = f.elev, coordsState = f.coordsState, catA] {
                draft_.siteId = sites->currentData().toString();
                catA->scheduleRebuild();
                // "None" gives a null record here, so nothing is filled and the texts already on
                // the form stay.
                if (const SyncRecord* r = draft_.siteId.isEmpty() ? nullptr : repo_.get(draft_.siteId)) {
                    const LandingSite s(*r);
                    // Writes the draft and the edit together, since setText doesn't trigger the
                    // textEdited handler that normally copies the text. A field with text is left
                    // alone: a typed code survives while an empty elevation is taken from the
                    // site. Texts filled in by an earlier pick count as present too.
                    auto fill = [](QLineEdit* edit, QString& value, const QString& from) {
                        if (!value.trimmed().isEmpty()) return;
                        value = from;
                        edit->setText(from);
                    };
                    fill(site, draft_.site, r->str(u"name").value_or(QString()).trimmed());
                    fill(ident, draft_.ident, s.code());
                    fill(coords, draft_.coords, fmt(s.point()));
                    fill(elev, draft_.elev, num(r->real(u"elevationFt")));
                    // Filling by code skips the edit's own handler, so a "Not a position" label
                    // from before would stay up without this call.
                    coordsState();
                }
                changed();
            });
}

// The interpreted profile.
void ProcedureEditor::addProcedureProfileBox(QVBoxLayout* column)
{
    // These fields only hold the numbers as text in the draft. No path is worked out while typing,
    // so the fixes and the map keep their state until the button below is pressed.
    auto* profile = new QFrame;
    profile->setObjectName(QStringLiteral("procedure-profile"));
    profile->setFrameShape(QFrame::StyledPanel);
    auto* profileColumn = new QVBoxLayout(profile);
    auto* profileTitle = new QLabel(QStringLiteral("Interpreted profile (editable)"));
    profileTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    profileColumn->addWidget(profileTitle);
    auto* profileHint = new QLabel(
        QStringLiteral("Level initial segment, initial descent, then an almost vertical final descent from the TDP"));
    profileHint->setWordWrap(true);
    profileHint->setStyleSheet(QStringLiteral("font-size: 11px;"));
    profileColumn->addWidget(profileHint);
    profileColumn->addWidget(ProcedureParts::row(
        {{ProcedureParts::labelled(QStringLiteral("Initial segment from (NM)"),
                             field(QStringLiteral("procedure-p-iaf"), {}, &ProcedureDraft::pIaf, nullptr)), 1},
         {ProcedureParts::labelled(QStringLiteral("Initial descent from (NM)"),
                             field(QStringLiteral("procedure-p-ip"), {}, &ProcedureDraft::pIp, nullptr)), 1}}));
    profileColumn->addWidget(ProcedureParts::row(
        {{ProcedureParts::labelled(QStringLiteral("Initial descent angle (°)"),
                             field(QStringLiteral("procedure-p-initial"), {}, &ProcedureDraft::pInitial, nullptr)), 1},
         {ProcedureParts::labelled(QStringLiteral("Final descent GS (kt)"),
                             field(QStringLiteral("procedure-p-gs"), {}, &ProcedureDraft::pGs, nullptr)), 1},
         {ProcedureParts::labelled(QStringLiteral("Final rate (ft/min)"),
                             field(QStringLiteral("procedure-p-rate"), {}, &ProcedureDraft::pRate, nullptr)), 1}}));
    auto* rebuild = new QPushButton(materialIcon(QStringLiteral("auto_fix_high")), QStringLiteral("Build the path from the card values"));
    rebuild->setObjectName(QStringLiteral("procedure-rebuild"));
    rebuild->setFlat(true);
    // A press replaces the whole fix list, including fixes that were added, moved or edited by
    // hand.
    connect(rebuild, &QPushButton::clicked, this, [this] { rebuildPath(); });
    profileColumn->addWidget(rebuild);
    column->addWidget(profile);
}

void ProcedureEditor::addProcedureTextBoxes(QVBoxLayout* column)
{
    auto textBox = [&](const QString& key, const QString& label, QString ProcedureDraft::*member, int lines) {
        auto* edit = new QPlainTextEdit(draft_.*member);
        edit->setObjectName(key);
        // Room for the given number of lines at 20 pixels each plus 12 for the frame: 2 lines give
        // 52, 6 lines give 132.
        edit->setFixedHeight(lines * 20 + 12);
        // A plain text edit has no signal for typing alone. The starting text is passed to the
        // constructor, before this connection, so building the box writes nothing back.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, member] { draft_.*member = edit->toPlainText(); });
        column->addWidget(ProcedureParts::labelled(label, edit));
    };
    textBox(QStringLiteral("procedure-minima"), QStringLiteral("Minima (DA/MDA, visibility, ceiling)"), &ProcedureDraft::minima, 2);
    textBox(QStringLiteral("procedure-missed"), QStringLiteral("Missed approach"), &ProcedureDraft::missed, 2);
    textBox(QStringLiteral("procedure-notes"), QStringLiteral("Notes and limitations"), &ProcedureDraft::notes, 6);
}

void ProcedureEditor::addProcedureVisionBox(QVBoxLayout* column)
{
    auto* visionTitle = new QLabel(QStringLiteral("Approach vision"));
    visionTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(visionTitle);
    auto* visionHint = new QLabel(QStringLiteral("The official chart image; it must be shown with the procedure."));
    visionHint->setStyleSheet(QStringLiteral("font-size: 11px;"));
    visionHint->setWordWrap(true);
    column->addWidget(visionHint);
    auto* imageHolder = new QWidget;
    imageHolder->setObjectName(QStringLiteral("procedure-image-box"));
    imageBox_ = new QVBoxLayout(imageHolder);
    imageBox_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(imageHolder);
    // Fills the holder for the first time; imageBox_ must be set before this call. Later calls
    // come from picking and removing an image.
    refreshImage();
}

void ProcedureEditor::addProcedureFixesHead(QVBoxLayout* column)
{
    auto* fixHead = new QHBoxLayout;
    auto* fixTitle = new QLabel(QStringLiteral("Fixes and legs"));
    fixTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    fixHead->addWidget(fixTitle, 1);
    auto* addFix = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Fix"));
    addFix->setObjectName(QStringLiteral("procedure-add-fix"));
    // No index means a new fix, which is appended when the dialog is accepted.
    connect(addFix, &QPushButton::clicked, this, [this] { editFix(std::nullopt); });
    fixHead->addWidget(addFix);
    column->addLayout(fixHead);
    auto* fixHolder = new QWidget;
    // Left empty here: the constructor calls refreshFixes once the form is complete.
    fixList_ = new QVBoxLayout(fixHolder);
    fixList_->setContentsMargins(0, 0, 0, 0);
    fixList_->setSpacing(6);
    column->addWidget(fixHolder);
}

void ProcedureEditor::addProcedureUnreadable(QVBoxLayout* column)
{
    auto* unreadableTitle = new QLabel(QStringLiteral("Not readable on the chart (left empty)"));
    unreadableTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(unreadableTitle);
    for (const QString& item : draft_.unreadable) {
        auto* chip = new QPushButton(item + QStringLiteral("  ✕"));
        chip->setObjectName(QStringLiteral("procedure-unreadable-") + item);
        connect(chip, &QPushButton::clicked, this, [this, chip, item] {
            // Only the draft's list changes now; the record gets the shorter list on Save.
            draft_.unreadable.removeAll(item);
            // Hiding is enough, and deleting the chip outright would destroy it in the middle of
            // its own click signal.
            chip->hide();
        });
        column->addWidget(chip);
    }
}

void ProcedureEditor::refreshImage()
{
    // takeAt hands the item over to the caller, so it is deleted here, but its widget has to go
    // separately. deleteLater is needed because the "Remove" button is itself among these widgets
    // and its click is still running when this is called.
    while (QLayoutItem* item = imageBox_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // A copy, so the tap handler opens the picture this box was built with.
    const QString blob = draft_.image;
    if (!blob.isEmpty()) {
        auto* image = new BlobImage(repo_, blob, {.fit = ImageFit::contain, .height = 160});
        image->setObjectName(QStringLiteral("procedure-image-picture"));
        // As wide as the form and 160 high, the whole chart visible.
        image->setFixedHeight(160);
        // Ignoring the picture's own width keeps a wide chart from stretching the form.
        image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        image->setCursor(Qt::PointingHandCursor);
        auto* tap = new TapArea;
        tap->setObjectName(QStringLiteral("procedure-image-open"));
        auto* tapLayout = new QVBoxLayout(tap);
        tapLayout->setContentsMargins(0, 0, 0, 0);
        tapLayout->addWidget(image);
        connect(tap, &TapArea::tapped, this, [this, blob] { PhotoViewer::open(this, repo_, blob, QStringLiteral("Approach vision")); });
        imageBox_->addWidget(tap);
    }
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* attach = new QPushButton(materialIcon(QStringLiteral("image")),
                                   blob.isEmpty() ? QStringLiteral("Attach image") : QStringLiteral("Replace image"));
    attach->setObjectName(QStringLiteral("procedure-image"));
    attach->setProperty("outlined", true);
    connect(attach, &QPushButton::clicked, this, [this] { pickImage(); });
    row->addWidget(attach);
    if (!blob.isEmpty()) {
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("procedure-image-remove"));
        remove->setFlat(true);
        // The blob stays in the store: only the reference goes, on Save.
        connect(remove, &QPushButton::clicked, this, [this] {
            draft_.image.clear();
            refreshImage();
        });
        row->addWidget(remove);
    }
    row->addStretch();
    imageBox_->addWidget(buttons);
}

QCoro::Task<> ProcedureEditor::pickImage()
{
    // The person can close the editor while the picker or the conversion is running. The pointer
    // then turns null, and no member may be touched after an await without checking it.
    const QPointer<ProcedureEditor> self(this);
    try {
        QCoro::Task<std::optional<QByteArray>> choosing = PhotoSources::choose(this, repo_);
        const std::optional<QByteArray> chosen = co_await std::move(choosing);
        // Choosing nothing ends quietly; the image already in the draft stays.
        if (!chosen || !self) co_return;
        const QByteArray raw = *chosen;
        // Started in its own statement: a lambda inside an awaited expression is destroyed
        // twice by the compiler in use.
        QFuture<std::optional<QByteArray>> preparing =
            QtConcurrent::run(WorkThreads::pool(), [raw] { return prepareDocumentPhoto(raw, ProcedureEditor::imageMaxSide); });
        const std::optional<QByteArray> jpeg = co_await preparing;
        // Checked again, since the first check says nothing about the time spent in the second
        // wait.
        if (!self) co_return;
        // None means the data could not be prepared as a photo. The person is told and the draft
        // keeps its previous image.
        if (!jpeg) {
            showMessage(this, PhotoPickTexts::unsupported, {.error = true});
            co_return;
        }
        // The blob is stored right away, but the draft holds only its id, and the record refers to
        // it after Save.
        draft_.image = repo_.addBlob(*jpeg, QStringLiteral("image/jpeg"));
        refreshImage();
    } catch (const std::exception& e) {
        // An exception can arrive after the editor has closed, and then there is no widget to show
        // a message on.
        if (self) showMessage(self, PhotoPickTexts::failedPrefix + QString::fromUtf8(e.what()), {.error = true});
    }
}

// A fix's line: its number, name and data, and the buttons to move, edit and remove it.
QPushButton* ProcedureEditor::fixCard(int i, int count)
{
    // The handlers below keep the plain index i. That holds because each change to the fix list
    // ends in changed(), which throws the cards away and builds new ones with fresh numbers. The
    // reference f is used only while the card is built.
    const ProcFix& f = draft_.fixes[i];
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("procedure-fix-%1").arg(i));
    card->setCheckable(true);
    card->setChecked(selected_ == i);
    card->setStyleSheet(selected_ == i ? QStringLiteral("QPushButton { background: %1; text-align: left; }").arg(cssColour(ScreenColours::now().procedureChosen))
                                       : QStringLiteral("QPushButton { text-align: left; }"));
    card->setMinimumHeight(48);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 4, 4, 4);
    // Shown from 1, while the object names and handlers count from 0.
    auto* badge = new QLabel(QString::number(i + 1));
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("border-radius: 12px; background: %1; color: %2;")
                             .arg(cssColour(ScreenColours::now().panel), cssColour(ScreenColours::now().onPanel)));
    row->addWidget(badge);
    auto* text = new QLabel(procEditorFixText(f));
    text->setObjectName(QStringLiteral("procedure-fix-text-%1").arg(i));
    // Lets a click on the text through to the card, which is what selects the fix.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    // Adds one small button to the row. It takes its own clicks, so moving or removing a fix
    // doesn't also select the card.
    auto tool = [&](const QString& key, const QString& icon, const QString& tip, bool enabled, auto action) {
        auto* b = new QToolButton;
        b->setObjectName(key + QStringLiteral("-%1").arg(i));
        b->setIcon(materialIcon(icon));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(tip);
        b->setEnabled(enabled);
        connect(b, &QToolButton::clicked, this, action);
        row->addWidget(b);
    };
    // Disabled on the first card, so i - 1 can't fall below zero.
    tool(QStringLiteral("fix-up"), QStringLiteral("arrow_upward"), QStringLiteral("Up"), i > 0, [this, i] {
        QList<ProcFix> list = draft_.fixes;
        list.swapItemsAt(i, i - 1);
        draft_.fixes = list;
        changed();
    });
    // Disabled on the last card: with 3 fixes, index 2 has nothing below to swap with.
    tool(QStringLiteral("fix-down"), QStringLiteral("arrow_downward"), QStringLiteral("Down"), i < count - 1, [this, i] {
        QList<ProcFix> list = draft_.fixes;
        list.swapItemsAt(i, i + 1);
        draft_.fixes = list;
        changed();
    });
    tool(QStringLiteral("fix-edit"), QStringLiteral("edit"), QStringLiteral("Edit"), true, [this, i] { editFix(i); });
    tool(QStringLiteral("fix-remove"), QStringLiteral("delete_outline"), QStringLiteral("Remove"), true, [this, i] {
        QList<ProcFix> list = draft_.fixes;
        list.removeAt(i);
        draft_.fixes = list;
        // The fixes after the removed one move up by one, so a kept index could name a different
        // fix or none.
        selected_.reset();
        changed();
    });
    connect(card, &QPushButton::clicked, this, [this, i] {
        // Clicking the chosen card again clears the choice. Only the cards and the map are
        // redrawn, without fit(), so the map stays where the person has moved it.
        if (selected_ == i) selected_.reset();
        else selected_ = i;
        refreshFixes();
        refreshMap();
    });
    return card;
}

void ProcedureEditor::refreshFixes()
{
    while (QLayoutItem* item = fixList_->takeAt(0)) {
        // Deleted later, not now: this often runs from a click on a card or on one of its buttons,
        // and that widget must outlive its own signal.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (draft_.fixes.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No fixes yet. A leg runs from each fix to the next."));
        none->setObjectName(QStringLiteral("procedure-no-fixes"));
        none->setWordWrap(true);
        fixList_->addWidget(none);
        return;
    }
    // The count is passed along so that the last card can disable its "Down" button.
    const int count = int(draft_.fixes.size());
    for (int i = 0; i < count; ++i) fixList_->addWidget(fixCard(i, count));
}

QWidget* ProcedureEditor::buildMapPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("procedure-map-pane"));
    auto* stackLayout = new QVBoxLayout(pane);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(8, 8, 8, 4);
    auto* two = new QPushButton(QStringLiteral("2D"));
    two->setObjectName(QStringLiteral("procedure-3d-toggle-2d"));
    auto* three = new QPushButton(QStringLiteral("3D"));
    three->setObjectName(QStringLiteral("procedure-3d-toggle"));
    for (QPushButton* b : {two, three}) {
        b->setCheckable(true);
        // Makes the two buttons act as a pair: checking one unchecks the other, and a click can't
        // leave both off.
        b->setAutoExclusive(true);
        toggleRow->addWidget(b);
    }
    two->setChecked(true);
    toggleRow->addStretch();
    stackLayout->addLayout(toggleRow);
    // Holds the flat map, the notice and the 3D holder; refreshMap decides which of them is in
    // front.
    views_ = new QStackedWidget;
    map_ = new MapView;
    map_->setObjectName(QStringLiteral("procedure-map"));
    map_->setBackground(ScreenColours::now().mapBlank);
    const auto centre = draft_.centre();
    // With a position or a placed fix the map opens close in on it; without one it opens on a
    // fixed point, zoomed further out.
    map_->moveTo(centre.value_or(GeoPoint{41.0, 14.0}), centre ? 13 : 6);
    // The opening view lasts until the map reports ready; then fit() brings the site and all
    // placed fixes into sight.
    connect(map_, &MapView::ready, this, [this] { fit(); });
    views_->addWidget(map_);
    noMap_ = new QLabel(QStringLiteral("Not signed in to a server: no map"));
    noMap_->setObjectName(QStringLiteral("procedure-no-map"));
    noMap_->setAlignment(Qt::AlignCenter);
    views_->addWidget(noMap_);
    // Stays empty until 3D is first chosen; refresh3d puts either the terrain page or the drawn
    // profile into it.
    profileHolder_ = new QWidget;
    profileHolder_->setObjectName(QStringLiteral("procedure-profile-pane"));
    new QVBoxLayout(profileHolder_);
    profileHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    views_->addWidget(profileHolder_);
    stackLayout->addWidget(views_, 1);
    // Has no text yet; refreshMap names the selected fix on it and hides it when there is nothing
    // to place.
    pick_ = new QPushButton(materialIcon(QStringLiteral("place")), QString());
    pick_->setObjectName(QStringLiteral("procedure-fix-pick"));
    connect(pick_, &QPushButton::clicked, this, [this] { placeSelectedFix(); });
    auto* pickRow = new QHBoxLayout;
    pickRow->setContentsMargins(8, 4, 8, 8);
    pickRow->addWidget(pick_);
    pickRow->addStretch();
    stackLayout->addLayout(pickRow);
    connect(two, &QPushButton::clicked, this, [this] {
        // The flag must be cleared first, because fit() does nothing while it is set.
        threeD_ = false;
        refreshMap();
        fit();
    });
    connect(three, &QPushButton::clicked, this, [this] {
        threeD_ = true;
        refreshMap();
    });
    return pane;
}

void ProcedureEditor::attachTiles()
{
    // The layer is made once and then kept, so repeated calls cost nothing.
    if (tiles_) return;
    AppServices* services = AppScope::of(this);
    const std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    // Without services or a signed-in client tiles_ stays null. That is what keeps the notice in
    // front of the map and lets a later show try again.
    if (!client) return;
    tiles_ = new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()), {}, map_);
    map_->setTileLayers({tiles_});
}

JsonObject ProcedureEditor::draftGeoJson() const
{
    // The unsaved procedure as the 3D page draws it; never stored.
    SyncRecord record(draft_.id, QStringLiteral("procedure"));
    // A field value needs a stamp; this record is a local that isn't handed to the repo, so one
    // fixed text serves all its fields.
    const QString stamp = QStringLiteral("editor");
    // Takes the same field changes that save() works from, so the 3D page is drawn from what a
    // save would hold, with unreadable numbers as null.
    for (const auto& [key, value] : draft_.changes()) record.setField(key, FieldValue(value, stamp));
    // The Procedure refers to the local record by pointer, so it must be used up before the
    // return; the JSON is a value of its own.
    return procedureGeoJson({Procedure(&record)});
}

void ProcedureEditor::refresh3d()
{
    // The 3D terrain view where the platform has one and its page started; the profile else.
    if (terrain_.widget && !terrainFailed_) {
        // A running page is only given the new data, so typing a position or moving a fix doesn't
        // load the page again.
        if (terrain_.setProcedures) terrain_.setProcedures(draftGeoJson());
        return;
    }
    // Clears out the previous profile drawing, or the terrain widget after it has failed, before a
    // replacement goes in.
    while (QLayoutItem* item = profileHolder_->layout()->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    terrain_ = {};
    // Where no opener is set, or the page has failed once, control falls through to the drawn
    // profile at the end.
    if (!terrainFailed_ && pageOpeners().procedureTerrain3d) {
        const std::optional<GeoPoint> centre = draft_.centre();
        // The failure callback may come after the editor is gone, so it carries a guarded pointer
        // in place of this.
        QPointer<ProcedureEditor> self(this);
        terrain_ = pageOpeners().procedureTerrain3d(profileHolder_, repo_, centre.value_or(GeoPoint{41.0, 14.0}), centre ? 14 : 6, draftGeoJson(),
                                                    [self] {
                                                        // Not from inside the view's own call: the pane is rebuilt after it.
                                                        QMetaObject::invokeMethod(self, [self] {
                                                            // Several failure reports can be queued before the
                                                            // first is handled; the later ones end here.
                                                            if (!self || self->terrainFailed_) return;
                                                            // Nothing clears this flag again, so this editor
                                                            // keeps to the drawn profile until it is closed. It
                                                            // must be set before refreshMap, or refresh3d would
                                                            // open the page once more.
                                                            self->terrainFailed_ = true;
                                                            self->terrain_ = {};
                                                            self->refreshMap();
                                                        }, Qt::QueuedConnection);
                                                    });
        if (terrain_.widget) {
            profileHolder_->layout()->addWidget(terrain_.widget);
            return;
        }
    }
    // A new view is made on each refresh from the current fixes; a missing or unreadable elevation
    // counts as 0.
    profileHolder_->layout()->addWidget(new Procedure3dView(draft_.fixes, Numbers::parseReal(draft_.elev).value_or(0)));
}

void ProcedureEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built before it had a window, the editor learns of the server when first shown.
    if (!tiles_) {
        // Tried on each show until a client is found. If that works, refreshMap swaps the notice
        // for the map.
        attachTiles();
        refreshMap();
    }
}

void ProcedureEditor::refreshMap()
{
    // 3D goes first, so it is available without a server connection too; the flat map shows only
    // once it has tiles, and otherwise the notice does.
    views_->setCurrentWidget(threeD_ ? profileHolder_ : tiles_ ? static_cast<QWidget*>(map_) : noMap_);
    // Called only in 3D mode, so the terrain page isn't started for someone who stays on the flat
    // map.
    if (threeD_) refresh3d();
    // The flat map gets its layers even when it is hidden, so switching back to it shows the
    // current fixes.
    QList<MapLayer> layers;
    const QList<MapPolyline> lines = procedureLines(draft_.fixes, 4);
    if (!lines.isEmpty()) layers.append(MapLayer{.key = QStringLiteral("procedure-lines"), .lines = lines});
    MapLayer markers{.key = QStringLiteral("procedure-markers")};
    // A position that is missing or half typed draws no site marker, while the fixes are still
    // shown.
    if (const auto point = draft_.point()) {
        MapMarker site;
        site.point = *point;
        site.size = QSizeF(28, 28);
        site.key = QStringLiteral("procedure-site");
        site.paint = [](QPainter& painter, const QRectF& box) {
            paintMaterialIcon(painter, box.adjusted(2, 2, -2, -2), QStringLiteral("flight_land"), ProcedureColours::procedure());
        };
        markers.markers.append(site);
    }
    markers.markers.append(fixMarkers(draft_.fixes));
    if (!markers.markers.isEmpty()) layers.append(markers);
    map_->setLayers(layers);
    // The selection can point past the end, because building a new path replaces the list without
    // clearing it: with index 5 selected and only 4 fixes left, the button is hidden.
    // placeSelectedFix makes the same check.
    const bool canPick = !threeD_ && selected_ && *selected_ < draft_.fixes.size();
    pick_->setVisible(canPick);
    if (canPick) {
        const QString name = draft_.fixes[*selected_].name;
        pick_->setText(name.isEmpty() ? QStringLiteral("Place the selected fix on the map")
                                      : QStringLiteral("Place ") + name + QStringLiteral(" on the map"));
    }
}

QCoro::Task<> ProcedureEditor::placeSelectedFix()
{
    if (!selected_ || *selected_ >= draft_.fixes.size()) co_return;
    // Copied before the wait, since the person may select another fix or clear the choice
    // meanwhile.
    const int index = *selected_;
    // This reference is good only up to the await below, because the list can be replaced during
    // it; afterwards the fix is looked up again by index.
    const ProcFix& fix = draft_.fixes[index];
    std::optional<GeoPoint> start;
    // A fix without a full position gives the picker no starting point.
    if (fix.lat && fix.lon) start = GeoPoint{*fix.lat, *fix.lon};
    const QString title = fix.name.isEmpty() ? QStringLiteral("Place the fix") : QStringLiteral("Place ") + fix.name;
    QPointer<ProcedureEditor> self(this);
    const std::optional<PickedPlace> place = co_await pickPlaceOnMap(this, repo_, title, start);
    // A place that comes after the editor closed, or after its fix went, is dropped.
    if (!self || !place || index >= draft_.fixes.size()) co_return;
    QList<ProcFix> list = draft_.fixes;
    list[index] = list[index].copyWith(place->point.lat, place->point.lon);
    draft_.fixes = list;
    changed();
}

// The common end of each change to the fixes and of a typed position or a picked site. Rebuilding
// the cards is not just for looks: their buttons carry list positions that would be wrong after an
// insertion, a move or a removal.
void ProcedureEditor::changed()
{
    refreshFixes();
    refreshMap();
    fit();
}

void ProcedureEditor::fit()
{
    QList<GeoPoint> points;
    if (const auto p = draft_.point()) points.append(*p);
    for (const ProcFix& f : draft_.fixes)
        if (f.lat && f.lon) points.append(GeoPoint{*f.lat, *f.lon});
    // In 3D the flat map is hidden and is left alone; the 2D button calls this again when it
    // returns.
    if (points.isEmpty() || threeD_) return;
    // A single point has no extent to fit, so it gets the same close zoom as the opening view.
    if (points.size() == 1) {
        map_->moveTo(points.first(), 13);
        return;
    }
    // The insets keep markers off the edges, and the zoom limit stops points lying close together
    // from filling the pane.
    map_->fitPoints(points, MapFitOptions{.insets = QMarginsF(48, 48, 48, 48), .maxZoom = 15});
}

void ProcedureEditor::editFix(std::optional<int> index)
{
    // An index past the end is treated like none, so the dialog then opens for a new fix.
    const std::optional<ProcFix> edited =
        index && *index < draft_.fixes.size() ? std::optional<ProcFix>(draft_.fixes[*index]) : std::nullopt;
    auto* dialog = new ProcedureFixDialog(repo_, edited, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() below returns at once, so the result arrives here. The dialog still exists when
    // accepted fires, and its fix is read before it deletes itself.
    connect(dialog, &QDialog::accepted, this, [this, dialog, index, edited] {
        const std::optional<ProcFix> fix = dialog->fix();
        if (!fix) return;
        QList<ProcFix> list = draft_.fixes;
        // The list is checked again, as it may have become shorter since the dialog opened. If the
        // edited fix has no place any more, the result is appended as a new one.
        if (edited && index && *index < list.size()) {
            list[*index] = *fix;
        } else {
            list.append(*fix);
            // A new fix is selected at once, so on the flat map the button to place it appears
            // directly.
            selected_ = int(list.size()) - 1;
        }
        draft_.fixes = list;
        changed();
    });
    dialog->open();
}

void ProcedureEditor::rebuildPath()
{
    // A refusal comes before the draft is touched, so the old path stays on the map next to the
    // message.
    if (const auto problem = draft_.rebuildPath()) {
        showMessage(this, *problem, {.error = true});
        return;
    }
    changed();
}

void ProcedureEditor::save()
{
    // Checked before anything is written; the editor stays open with all its texts.
    if (const auto problem = draft_.saveProblem()) {
        showMessage(this, *problem, {.error = true});
        return;
    }
    // A readable position is noted in the search history even when the procedure itself has no
    // changes to store.
    if (const auto p = draft_.point())
        SearchHistory::noteCoordinates(repo_, QStringLiteral("procedure"), p->lat, p->lon, repo_.wallMillis());
    // A procedure that exists gets only what the person changed in the editor.
    const FieldChanges changes = repo_.get(draft_.id) ? draft_.changes().differingFrom(opened_) : draft_.changes();
    // With nothing changed there is no patch at all. If only the notes were edited, the patch
    // holds just the notes, and the other fields of the record are not overwritten with the texts
    // loaded at opening. A new procedure has no record yet and gets the full set.
    if (!changes.empty()) repo_.patch(QStringLiteral("procedure"), draft_.id, changes);
    leave();
}

void ProcedureEditor::leave()
{
    // A host that supplied its own way of closing is asked to do it; otherwise the page is popped.
    // Nothing follows either call, so no member is used once the editor may be on its way out.
    if (options_.onClose) {
        options_.onClose();
        return;
    }
    popPage(this);
}
