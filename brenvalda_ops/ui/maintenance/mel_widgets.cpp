/*
 * Holds the dialogs that change a defect: one creates it as open, one records how it compares with
 * the MEL, one closes it. Each builds its input fields and hands them to openMxDialog together
 * with a function for the accept button. That function reads the fields and sends a single patch
 * to the repo. It holds the repo by reference and the ids by value, since the defect and machine
 * passed in may be gone by the time the button is pressed.
 */
#include "ui/maintenance/mel_widgets.h"

#include "model/person.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "util/dates.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a field of fixed height for the given number of lines; longer text scrolls. Tab moves on
// to the next field instead of entering a tab character.
QPlainTextEdit* melWidgetsText(const QString& name, const QString& text, int lines)
{
    auto* field = new QPlainTextEdit(text);
    field->setObjectName(name);
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 16);
    return field;
}

} // namespace

void reportDefect(QWidget* context, Repo& repo, const Machine& machine)
{
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("What is wrong")));
    auto* what = melWidgetsText(QStringLiteral("defect-text"), {}, 3);
    form->addWidget(what);
    form->addWidget(new QLabel(QStringLiteral("ATA chapter (optional)")));
    auto* ata = new QLineEdit;
    ata->setObjectName(QStringLiteral("defect-ata"));
    form->addWidget(ata);
    const QString machineId = machine.id;
    auto* dialog = openMxDialog(context, QStringLiteral("Defect of ") + machine.label, QStringLiteral("Report"), body,
                                [&repo, what, ata, machineId] {
        const QString description = what->toPlainText().trimmed();
        const auto me = repo.signedInPerson();
        // Blank text or a missing sign-in ends the report here, before any change is built. The
        // person is asked for only now, so the report bears the name of whoever is signed in at
        // this moment.
        if (description.isEmpty() || !me) return;
        FieldChanges changes;
        changes.set(QStringLiteral("machineId"), machineId);
        changes.set(QStringLiteral("description"), description);
        // Without a chapter the key is left out altogether, not stored as an empty text.
        if (!ata->text().trimmed().isEmpty()) changes.set(QStringLiteral("ata"), ata->text().trimmed());
        changes.set(QStringLiteral("status"), QStringLiteral("open"));
        changes.set(QStringLiteral("reportedAt"), MxRepo::now(repo).toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("reportedByName"), me->formName());
        // The id is made on acceptance, so each accepted report becomes a defect of its own and a
        // dismissed dialog leaves no record behind.
        repo.patch(Defect::recordType, Defect::newId(), changes);
    });
    dialog->setObjectName(QStringLiteral("report-defect-dialog"));
    what->setFocus();
}

// Starts from the defect's present values and on Save writes all four fields back, whether changed
// or not. The machine's type decides which MEL items can be picked.
void assessDefect(QWidget* context, Repo& repo, const Defect& defect, const Machine& machine)
{
    const QList<MelItem> offered = MelList::offeredItems(repo, machine.typeId);
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    auto* description = new QLabel(defect.description());
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("font-weight: 600;"));
    form->addWidget(description);
    // Stays null when there are no items to offer. The save function tests for this and then
    // writes Json() as the item.
    QComboBox* pick = nullptr;
    if (!offered.isEmpty()) {
        form->addWidget(new QLabel(QStringLiteral("MEL item")));
        pick = new QComboBox;
        pick->setObjectName(QStringLiteral("mel-item-pick"));
        pick->addItem(QStringLiteral("Not in the MEL / not assessed"), QString());
        for (const MelItem& item : offered)
            pick->addItem(item.label() + QStringLiteral(" (") + label(item.category()) + u')', item.id());
        // findData gives -1 for an id that is not on offer, such as an item no longer in the list.
        // Index 0, the entry for not assessed, is then selected.
        const int at = pick->findData(defect.melItemId().value_or(QStringLiteral("\x01")));
        pick->setCurrentIndex(at < 0 ? 0 : at);
        form->addWidget(pick);
    } else {
        form->addWidget(mxSmall(QStringLiteral("The MEL has no items for this machine yet. Add them in the MEL tab; until "
                                               "then the defect stays \"Not assessed\".")));
    }
    form->addWidget(new QLabel(QStringLiteral("Units inoperative")));
    auto* units = new QLineEdit(QString::number(defect.inoperative()));
    units->setObjectName(QStringLiteral("defect-units"));
    form->addWidget(units);
    auto* date = new QPushButton(materialIcon(QStringLiteral("calendar_today")), QString());
    date->setObjectName(QStringLiteral("defect-deferred-on"));
    date->setProperty("outlined", true);
    // The button's "day" property holds the chosen day. The caption, the picker and Save all read
    // it from there, so it has to be set before showDay() runs.
    date->setProperty("day", defect.deferredOn());
    const auto showDay = [date] { date->setText(QStringLiteral("Recorded on ") + formDate(date->property("day").toString())); };
    showDay();
    // The local date when the dialog opens, given to the picker as its last day.
    const QDate last = toLocal(MxRepo::now(repo)).date();
    QObject::connect(date, &QPushButton::clicked, date, [date, showDay, last] {
        pickIsoDate(date, date->property("day").toString(), [date, showDay](const QString& day) {
            date->setProperty("day", day);
            showDay();
        }, last);
    });
    form->addWidget(date);
    form->addWidget(new QLabel(QStringLiteral("Measure adopted")));
    auto* measure = melWidgetsText(QStringLiteral("defect-measure"), defect.measure(), 2);
    form->addWidget(measure);
    const QString id = defect.id();
    auto* dialog = openMxDialog(context, QStringLiteral("Compare with the MEL"), QStringLiteral("Save"), body,
                                [&repo, id, pick, units, date, measure] {
        FieldChanges changes;
        const QString item = pick ? pick->currentData().toString() : QString();
        changes.set(QStringLiteral("melItemId"), item.isEmpty() ? Json() : toJson(item));
        bool ok = false;
        // Input that is not a whole number, an empty field included, sets ok to false and 1 is
        // stored. So "3" gives 3, while "three" gives 1.
        const qint64 n = units->text().trimmed().toLongLong(&ok);
        changes.set(QStringLiteral("inoperative"), Json(ok ? n : 1));
        changes.set(QStringLiteral("deferredOn"), date->property("day").toString());
        changes.set(QStringLiteral("measure"), measure->toPlainText().trimmed());
        repo.patch(Defect::recordType, id, changes);
    });
    dialog->setObjectName(QStringLiteral("assess-defect-dialog"));
}

// Closes the defect through the changes that Defect::close makes from person, work text and time.
// Nobody signed in means no dialog.
void closeDefect(QWidget* context, Repo& repo, const Defect& defect)
{
    if (!repo.signedInPerson()) return;
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    auto* description = new QLabel(defect.description());
    description->setWordWrap(true);
    form->addWidget(description);
    form->addWidget(new QLabel(QStringLiteral("Work done (optional)")));
    auto* work = melWidgetsText(QStringLiteral("defect-work"), {}, 2);
    form->addWidget(work);
    const QString id = defect.id();
    auto* dialog = openMxDialog(context, QStringLiteral("Defect rectified"), QStringLiteral("Close defect"), body, [&repo, id, work] {
        // Asked again, as the sign-in may have ended or changed since the dialog opened. The
        // closing is made with the person found here.
        const auto me = repo.signedInPerson();
        if (!me) return;
        repo.patch(Defect::recordType, id, Defect::close(*me, work->toPlainText().trimmed(), MxRepo::now(repo)));
    });
    dialog->setObjectName(QStringLiteral("close-defect-dialog"));
}
