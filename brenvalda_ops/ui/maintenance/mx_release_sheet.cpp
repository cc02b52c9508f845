/*
 * Shows one helicopter's release for one day and writes its signature or withdrawal to the store.
 * open() puts a RepoBuilder in a bottom sheet, and the builder creates the MxReleaseSheet. The
 * constructor reads the release, the signed-in person and the defects, lays them out, and then
 * ends with the sign section, a line of text, the withdraw button or nothing. Signing and
 * withdrawing patch the same record, found by helicopter and day, and then close the bottom sheet.
 */
#include "ui/maintenance/mx_release_sheet.h"

#include "maintenance/maintenance_plan.h"
#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_pill.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adds a label and value pair below the rows already there. The value's object name is made from
// the label, so "CA code" becomes mx-rel-ca-code, and rewording a label renames the widget too.
void mxReleaseRow(QGridLayout* grid, const QString& label, const QString& value, bool warn)
{
    // An empty QGridLayout already counts one row, so the first pair lands in row 1 and row 0
    // stays empty.
    const int row = grid->rowCount();
    auto* l = mxSmall(label);
    l->setFixedWidth(90);
    grid->addWidget(l, row, 0);
    auto* v = warn ? mxColoured(value, MxColours::soon(), true) : new QLabel(value);
    v->setObjectName(QStringLiteral("mx-rel-") + label.toLower().replace(u' ', u'-'));
    if (!warn) v->setStyleSheet(QStringLiteral("font-weight: 600;"));
    grid->addWidget(v, row, 1);
}

// A defect of the day with its solved or open pill.
QWidget* mxReleaseDefectRow(const MxReleaseDefect& d)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("mx-rel-defect-") + d.id);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 2, 0, 2);
    r->addWidget(new IconLabel(d.solved ? QStringLiteral("check_circle") : QStringLiteral("error"), 18,
                               d.solved ? MxColours::ok() : MxColours::critical()));
    auto* text = new QLabel(d.text);
    text->setWordWrap(true);
    r->addWidget(text, 1);
    r->addWidget(d.solved ? new MxPill(MxColours::ok(), QStringLiteral("Solved")) : new MxPill(MxColours::critical(), QStringLiteral("Open")));
    return row;
}

} // namespace

BottomSheet* MxReleaseSheet::open(QWidget* from, Repo& repo, const QString& helicopterId, const QString& date)
{
    // The lambda can run again after open() has returned, so it copies the two strings; repo is
    // held by reference and has to outlive the sheet.
    auto* content = new RepoBuilder(repo, [&repo, helicopterId, date] { return new MxReleaseSheet(repo, helicopterId, date); });
    content->setObjectName(QStringLiteral("mx-release-sheet"));
    auto* sheet = new BottomSheet(from, content, {.fullHeight = true});
    (void)sheet->open();
    return sheet;
}

// The notes, the open defects' warning and the sign button, for one who may sign an unsigned release.
void MxReleaseSheet::addSignSection(QVBoxLayout* column, Repo& repo, const QString& helicopterId, const QString& date,
                                    const QList<MxReleaseDefect>& defects, const QString& code, const Person& me, int openDefects)
{
    column->addWidget(new QLabel(QStringLiteral("Notes (optional)")));
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(QStringLiteral("mx-release-notes"));
    // Tab moves the focus on to the next widget instead of typing a tab into the notes.
    notes->setTabChangesFocus(true);
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(notes);
    if (openDefects > 0)
        column->addWidget(mxColoured(counted(openDefects, QStringLiteral("defect")) +
                                         QStringLiteral(" still open: they are listed as open in the release."),
                                     MxColours::soon()));
    // A release needs a certifying staff authorisation valid on its day, as the server checks.
    const QString refusal = code.isEmpty() ? QString() : MxRelease::signRefusal(me, date);
    auto* sign = new QPushButton(materialIcon(QStringLiteral("draw")), QStringLiteral("Sign the release"));
    sign->setObjectName(QStringLiteral("mx-release-sign"));
    sign->setProperty("filled", true);
    // Signing needs both a CA code and no refusal. Without a code the refusal is not worked out at
    // all, so one message at most appears under the button.
    sign->setEnabled(!code.isEmpty() && refusal.isEmpty());
    column->addWidget(sign, 0, Qt::AlignLeft);
    if (code.isEmpty()) column->addWidget(mxSmall(QStringLiteral("Add your CA code in Skills first.")));
    else if (!refusal.isEmpty()) column->addWidget(mxColoured(refusal, MxColours::soon()));
    // The defects are copied as they were when this section was built, so the signature covers the
    // list on the sheet. The notes are read only at the click.
    connect(sign, &QPushButton::clicked, this, [this, &repo, helicopterId, date, defects, notes] {
        // The person is asked for again at the click, as me is a reference that is good only while
        // the section is being built. With nobody signed in, nothing is written and the sheet
        // stays open.
        const auto signer = repo.signedInPerson();
        if (!signer) return;
        // Notes of blanks alone are trimmed to an empty string and passed on as nullopt, the same
        // as no notes.
        const QString typed = notes->toPlainText().trimmed();
        repo.patch(MxRelease::recordType, MxRelease::idFor(helicopterId, date),
                    MxRelease::sign(*signer, date, defects, helicopterId,
                                    typed.isEmpty() ? std::nullopt : std::optional(typed), MxRepo::now(repo)));
        if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close({});
    });
}

// Withdrawing sets _deleted on the record that signing writes, after a question to the user. The
// caller offers this only for a signed release and a person who may sign.
void MxReleaseSheet::addWithdrawButton(QVBoxLayout* column, Repo& repo, const QString& helicopterId, const QString& date)
{
    auto* withdraw = new QPushButton(materialIcon(QStringLiteral("undo")), QStringLiteral("Withdraw the signature"));
    withdraw->setObjectName(QStringLiteral("mx-release-withdraw"));
    column->addWidget(withdraw, 0, Qt::AlignLeft);
    connect(withdraw, &QPushButton::clicked, this, [this, &repo, helicopterId, date] {
        // The answer to the question may come after this widget has gone, for instance when a
        // change in the store has rebuilt the sheet. The QPointer is null then, and only the
        // closing is skipped.
        QPointer<QWidget> self(this);
        askMx(this, QStringLiteral("Withdraw the release?"), QStringLiteral("The release is removed and can be signed again."),
              QStringLiteral("Withdraw"), [self, &repo, helicopterId, date] {
            // The patch uses copied ids and the repo, not the widget, so it is written in either
            // case. self is tested after it, which also covers a widget that goes away because of
            // the patch.
            repo.patch(MxRelease::recordType, MxRelease::idFor(helicopterId, date),
                        FieldChanges().set(QStringLiteral("_deleted"), Json(true)));
            if (self)
                if (BottomSheet* sheet = BottomSheet::of(self)) sheet->close({});
        });
    });
}

// All values are read before the layout starts, so the rows and the closing section work from the
// same release, person and defects.
MxReleaseSheet::MxReleaseSheet(Repo& repo, const QString& helicopterId, const QString& date, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-release-body"));
    const auto release = MaintenancePlanLookups::mxRelease(repo, helicopterId, date);
    const bool isSigned = release && release->isSigned();
    const auto me = repo.signedInPerson();
    // True only when me holds a person, which is what makes the later *me valid.
    const bool maySign = me && MaintenanceRules::canConfirm(*me);
    // A signed release shows the defects it carries itself; an unsigned one shows those looked up
    // for the day, which are also the ones a signature would take in.
    const QList<MxReleaseDefect> defects =
        isSigned ? release->defects() : MaintenancePlanLookups::releaseDefects(repo, helicopterId, date);
    // The code follows the same split: the release's own once signed, otherwise the viewer's. It
    // is empty when nobody is signed in.
    const QString code = isSigned ? release->caCode() : me ? MxCa::codeOf(*me) : QString();
    const auto heli = Lookups::helicopter(repo, helicopterId);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    auto* title = new QLabel(QStringLiteral("Daily maintenance release"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    column->addWidget(title);
    // A helicopter that is not found is shown by its id.
    column->addWidget(mxSmall((heli ? heli->label() : helicopterId) + QStringLiteral(" · ") + formDate(date)));
    auto* grid = new QGridLayout;
    mxReleaseRow(grid, QStringLiteral("Date"), formDate(date), false);
    mxReleaseRow(grid, QStringLiteral("Time"), isSigned ? release->time() : QStringLiteral("Set when signed"), false);
    mxReleaseRow(grid, QStringLiteral("Signature"), isSigned ? release->signedByName() : me ? me->formName() : QString(), false);
    // An empty code turns this row into a warning, and the same empty code keeps the sign button
    // disabled.
    mxReleaseRow(grid, QStringLiteral("CA code"), code.isEmpty() ? QStringLiteral("Not entered in your Skills") : code, code.isEmpty());
    column->addLayout(grid);
    auto* heading = new QLabel(QStringLiteral("Defects found today"));
    heading->setProperty("textStyle", QStringLiteral("titleSmall"));
    column->addWidget(heading);
    if (defects.isEmpty()) column->addWidget(mxColoured(QStringLiteral("No defects."), MxColours::ok()));
    // Counts the unsolved defects for the sign section's warning: three defects with one solved
    // give 2.
    int open = 0;
    for (const MxReleaseDefect& d : defects) {
        if (!d.solved) ++open;
        column->addWidget(mxReleaseDefectRow(d));
    }
    if (isSigned && !release->record().str("notes").value_or(QString()).isEmpty()) column->addWidget(new QLabel(QStringLiteral("Notes: ") + release->record().str("notes").value_or(QString())));
    // A signed release viewed by someone who may not sign matches none of the branches, so the
    // sheet can be read but offers no action.
    if (!isSigned && maySign) {
        addSignSection(column, repo, helicopterId, date, defects, code, *me, open);
    } else if (!isSigned) {
        column->addWidget(new QLabel(QStringLiteral("Technicians sign the release.")));
    } else if (maySign) {
        addWithdrawButton(column, repo, helicopterId, date);
    }
    column->addStretch();
}
