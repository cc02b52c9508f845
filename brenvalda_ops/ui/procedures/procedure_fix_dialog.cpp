/*
 * Fills a form from a fix, or from a default one when none is given, and builds a new fix from the
 * form on OK. While the user types, refresh() checks the coordinates and turns OK on or off.
 * finish() reads the widgets back, keeps the result and accepts the dialog. A caller tells OK from
 * Cancel by fix(), which stays empty until finish() succeeds.
 */
#include "ui/procedures/procedure_fix_dialog.h"

#include "services/repo.h"
#include "ui/procedures/procedure_draft.h"
#include "ui/procedures/procedures_parts.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/map/place_search.h"
#include "model/number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

using namespace ProcedureText;

// The roles offered, in the order of the box. A role missing here can't be edited: findData()
// gives -1 for it and the box opens with nothing chosen.
constexpr std::array procEditorRoles{FixRole::fix, FixRole::iaf, FixRole::inter, FixRole::faf,
                                     FixRole::mapt, FixRole::mahf, FixRole::tdp};

constexpr std::array procEditorRules{AltRule::at, AltRule::min, AltRule::max};

} // namespace

ProcedureFixDialog::ProcedureFixDialog(Repo& repo, std::optional<ProcFix> edited, QWidget* parent)
    : QDialog(parent), repo_(repo)
{
    setObjectName(QStringLiteral("fix-dialog"));
    setWindowTitle(edited ? QStringLiteral("Edit fix") : QStringLiteral("New fix"));
    // A new fix starts from the defaults of ProcFix, so the code below fills the form in the same
    // way in both cases.
    const ProcFix f = edited.value_or(ProcFix{});
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("fix-dialog-title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    name_ = ProcedureParts::line(QStringLiteral("fix-name"), f.name);
    column->addWidget(ProcedureParts::labelled(QStringLiteral("Fix name"), name_));
    role_ = new QComboBox;
    role_->setObjectName(QStringLiteral("fix-role"));
    // The item shows the label but carries the key as data. finish() turns the key back into a
    // role, so a label can be reworded without changing what is read.
    for (FixRole r : procEditorRoles) role_->addItem(label(r), key(r));
    role_->setCurrentIndex(role_->findData(key(f.role)));
    column->addWidget(ProcedureParts::labelled(QStringLiteral("Role"), role_));
    // A position needs both halves; with just one of them set the field starts empty.
    coords_ = ProcedureParts::line(QStringLiteral("fix-coords"),
                             f.lat && f.lon ? fmt(GeoPoint{*f.lat, *f.lon}) : QString());
    coordsError_ = new QLabel(QStringLiteral("Not a position"));
    coordsError_->setObjectName(QStringLiteral("fix-coords-error"));
    styleFromLook(coordsError_, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).red)); });
    auto* coordsBox = ProcedureParts::labelled(QStringLiteral("Coordinates"), coords_);
    coordsBox->layout()->addWidget(coordsError_);
    column->addWidget(coordsBox);
    alt_ = ProcedureParts::line(QStringLiteral("fix-alt"), num(f.altFt));
    rule_ = new QComboBox;
    rule_->setObjectName(QStringLiteral("fix-rule"));
    for (AltRule r : procEditorRules) rule_->addItem(label(r), key(r));
    rule_->setCurrentIndex(rule_->findData(key(f.altRule)));
    column->addWidget(ProcedureParts::row({{ProcedureParts::labelled(QStringLiteral("Altitude (ft MSL)"), alt_), 1},
                                     {ProcedureParts::labelled(QStringLiteral("Restriction"), rule_), 1}}));
    course_ = ProcedureParts::line(QStringLiteral("fix-course"), num(f.courseDeg));
    speed_ = ProcedureParts::line(QStringLiteral("fix-speed"), num(f.speedKt));
    column->addWidget(ProcedureParts::row({{ProcedureParts::labelled(QStringLiteral("Course to this fix (°)"), course_), 1},
                                     {ProcedureParts::labelled(QStringLiteral("Speed (kt)"), speed_), 1}}));
    missed_ = new QCheckBox(QStringLiteral("Missed approach"));
    missed_->setObjectName(QStringLiteral("fix-missed"));
    missed_->setChecked(f.missed);
    column->addWidget(missed_);
    note_ = ProcedureParts::line(QStringLiteral("fix-note"), f.note);
    column->addWidget(ProcedureParts::labelled(QStringLiteral("Note"), note_));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("fix-cancel"));
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setObjectName(QStringLiteral("fix-save"));
    // Return in a text field presses OK, except while refresh() keeps it disabled.
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    column->addLayout(buttons);
    setFixedWidth(420);
    // Connected once the widgets exist, because refresh() uses coordsError_ and ok_. The text set
    // above came before this connection, so the call at the end sets the first state.
    connect(coords_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, [this] { finish(); });
    refresh();
}

// Blank coordinates are allowed, as a fix may have no position: three spaces trim to nothing, so
// the error is hidden and OK enabled. Only text that does not parse counts as bad. The other
// fields have no part in this check.
void ProcedureFixDialog::refresh()
{
    const bool bad = !coords_->text().trimmed().isEmpty() && !parseCoordinates(coords_->text());
    coordsError_->setVisible(bad);
    ok_->setEnabled(!bad);
}

// Builds the fix from a default ProcFix, not from the one edited, so a field added to ProcFix has
// to be shown in the constructor and read here to survive an edit.
void ProcedureFixDialog::finish()
{
    const auto point = parseCoordinates(coords_->text());
    // The same test as in refresh(); it leaves the dialog open and the result empty.
    if (!coords_->text().trimmed().isEmpty() && !point) return;
    // Any position confirmed with OK is noted, whether or not it was changed; blank coordinates
    // note nothing.
    if (point) SearchHistory::noteCoordinates(repo_, QStringLiteral("fix"), point->lat, point->lon, repo_.wallMillis());
    ProcFix f;
    f.name = name_->text().trimmed();
    f.role = parseFixRole(role_->currentData().toString());
    if (point) {
        f.lat = point->lat;
        f.lon = point->lon;
    }
    f.altFt = Numbers::parseReal(alt_->text());
    f.altRule = parseAltRule(rule_->currentData().toString());
    f.courseDeg = Numbers::parseReal(course_->text());
    f.speedKt = Numbers::parseReal(speed_->text());
    f.missed = missed_->isChecked();
    f.note = note_->text().trimmed();
    // Set before accept(), which ends the dialog and tells its listeners, so that fix() already
    // holds the result when they ask.
    result_ = f;
    accept();
}
