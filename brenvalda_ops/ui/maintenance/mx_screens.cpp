/*
 * Gives the maintenance lists a common part dialog, the colour of a part's status and a way to put
 * a widget at the front of a row. The dialog serves both adding and editing: whether options.part
 * holds a part decides the starting texts, the record id and whether source and status are
 * written. Saving and deleting both end in a repo.patch on that id.
 */
#include "ui/maintenance/mx_screens.h"

#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

void mxScreensLead(ListEntry* row, QWidget* lead)
{
    // A row whose layout is not a horizontal box is left unchanged.
    if (auto* box = qobject_cast<QHBoxLayout*>(row->layout())) box->insertWidget(0, lead);
}

namespace {

// Falls back to the label for a helicopter without a registration.
QString mxScreensHeliLabel(const Helicopter& h) { return h.registration().isEmpty() ? h.label() : h.registration(); }

} // namespace

QColor mxPartColour(MxPartStatus status)
{
    // Arrived and fitted share the ok colour; any other status, a new one included, gets the soon
    // colour.
    return status == MxPartStatus::arrived || status == MxPartStatus::fitted ? MxColours::ok() : MxColours::soon();
}

// Opens the dialog for a new part, or for the one in options.part. Nothing opens for a user who
// may not edit.
void showMxPartDialog(QWidget* context, Repo& repo, const QString& helicopterId, const MxPartDialogOptions& options)
{
    if (!MxRepo::mxCanEdit(repo)) return;
    const std::optional<MxPart>& part = options.part;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QComboBox* heli = nullptr;
    // The helicopter can be chosen only for a new part from a technician. Otherwise heli stays
    // null and saving uses the helicopterId passed in.
    if (!part && options.source == MxSource::technician) {
        column->addWidget(new QLabel(QStringLiteral("Helicopter")));
        heli = new QComboBox;
        heli->setObjectName(QStringLiteral("mx-part-heli"));
        for (const Helicopter& h : Lookups::helicopters(repo)) heli->addItem(mxScreensHeliLabel(h), h.id());
        // findData gives -1 for an id that is not in the list, and max turns that into 0, the
        // first helicopter.
        heli->setCurrentIndex(std::max(0, heli->findData(helicopterId)));
        column->addWidget(heli);
    }
    const auto field = [&](const QString& label, const QString& name, const QString& text) {
        column->addWidget(new QLabel(label));
        auto* f = new QLineEdit(text);
        f->setObjectName(name);
        column->addWidget(f);
        return f;
    };
    auto* name = field(QStringLiteral("Part"), QStringLiteral("mx-part-name"), part ? part->name() : QString());
    auto* number = field(QStringLiteral("Part number (as on the order)"), QStringLiteral("mx-part-number"), part ? part->partNumber() : QString());
    auto* quantity = field(QStringLiteral("Quantity"), QStringLiteral("mx-part-quantity"), QString::number(part ? part->quantity() : 1));
    quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* note = field(QStringLiteral("Note (optional)"), QStringLiteral("mx-part-note"), part ? part->record().str("note").value_or(QString()) : QString());
    // A new part gets its id once, before the dialog opens, so the save handler writes to one
    // record however often it runs.
    const QString id = part ? part->id() : MxPart::newId();
    const bool isNew = !part;
    const MxSource source = options.source;
    // The handler runs later, when options may be gone, so it works from copies of id, isNew and
    // source. The fields are captured as pointers into the dialog's body.
    auto* dialog = openMxDialog(context, part ? QStringLiteral("Edit part") : QStringLiteral("Add part"), QStringLiteral("Save"), body, [=, &repo] {
        if (name->text().trimmed().isEmpty()) return;
        FieldChanges c;
        c.set(QStringLiteral("helicopterId"), heli ? heli->currentData().toString() : helicopterId);
        c.set(QStringLiteral("name"), name->text().trimmed());
        c.set(QStringLiteral("partNumber"), number->text().trimmed());
        bool ok = false;
        // The digits hint only guides on-screen keyboards, so other text can still arrive: "two"
        // or an empty field is stored as 1.
        const qint64 n = quantity->text().trimmed().toLongLong(&ok);
        c.set(QStringLiteral("quantity"), Json(ok ? n : 1));
        c.set(QStringLiteral("note"), note->text().trimmed());
        // Source and status are written only for a new part, so an edit does not set a part's
        // progress back. A part from camo starts as needed, one from a technician as toOrder.
        if (isNew) {
            c.set(QStringLiteral("source"), key(source));
            c.set(QStringLiteral("status"), key(source == MxSource::camo ? MxPartStatus::needed : MxPartStatus::toOrder));
        }
        repo.patch(MxPart::recordType, id, c);
    });
    dialog->setObjectName(QStringLiteral("mx-part-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("mx-part-save"));
    // textChanged reports only later edits, so the starting state is set by hand: disabled for a
    // new part, whose name is still empty.
    dialog->actionButton()->setEnabled(!name->text().trimmed().isEmpty());
    QObject::connect(name, &QLineEdit::textChanged, dialog, [dialog](const QString& t) { dialog->actionButton()->setEnabled(!t.trimmed().isEmpty()); });
    if (part) {
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("mx-part-delete"));
        dialog->layout()->addWidget(remove);
        // Copied because options.part may no longer exist when the button is clicked.
        const QString partName = part->name();
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, &repo, id, partName] {
            askRemove(dialog, partName, [dialog, &repo, id] {
                repo.patch(MxPart::recordType, id, FieldChanges().set(QStringLiteral("_deleted"), Json(true)));
                dialog->reject();
            });
        });
    }
}
