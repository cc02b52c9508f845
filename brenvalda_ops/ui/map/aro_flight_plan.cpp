/*
 * Turns the stored ARO offices into editable rows, lets a person change them in a dialog, and
 * writes the whole list back to the settings in one patch. The dialog works on its own copy,
 * rows_: fields and chips write straight into it, and rebuildRows() draws the cards from it again
 * when a row is added or removed. On Save, value() checks and converts the rows, and the first bad
 * address stops everything before the repo is touched. editAroOffices() resumes its caller once
 * the dialog is closed or destroyed.
 */
#include "ui/map/aro_flight_plan.h"
#include "ui/widgets/choice_look.h"

#include "model/lookups.h"
#include "model/settings.h"
#include "planning/italy_regions.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

namespace AroOfficeList {

QList<AroOfficeRow> rowsOf(const QList<AroOffice>& offices)
{
    QList<AroOfficeRow> rows;
    for (const AroOffice& o : offices) rows.append({o.name(), o.email(), o.regions()});
    return rows;
}

// removeAll returns how many entries it took out, so 0 means the region was not there and it is
// appended. With A, B chosen, toggling A leaves B, and toggling it again gives B, A.
void toggle(AroOfficeRow& row, const QString& region)
{
    if (!row.regions.removeAll(region)) row.regions.append(region);
}

// The whole text has to be a single address: a comma is in neither character set, so a pair of
// addresses fails, and the domain needs at least one dot.
bool isPlainAddress(const QString& email)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+'=~!#$*^{}|-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return plain.match(email).hasMatch();
}

// The first address that fails ends the conversion with a null value, so a list is saved whole or
// not at all. A list with no rows left is still an array, which keeps emptying it apart from a
// refusal.
Saved value(const QList<AroOfficeRow>& rows)
{
    JsonArray list;
    for (const AroOfficeRow& row : rows) {
        const QString email = row.email.trimmed();
        if (email.isEmpty()) continue;
        if (!isPlainAddress(email)) return {Json(), QStringLiteral("Not a plain e-mail address: ") + email};
        list.push_back(AroOffice(row.name.trimmed(), email, row.regions).toJson());
    }
    return {Json(std::move(list)), {}};
}

bool canEdit(const Repo& repo)
{
    return GlobalSettings::canChangeOfficeKeys(repo.signedInPerson());
}

} // namespace AroOfficeList

AroOfficesDialog::AroOfficesDialog(Repo& repo, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), repo_(repo), editable_(AroOfficeList::canEdit(repo))
{
    setObjectName(QStringLiteral("aro-dialog"));
    setWindowTitle(QStringLiteral("ARO addresses"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(560);
    resize(560, 640);
    // A working copy: edits stay in rows_ until save(), so Cancel has nothing to undo.
    rows_ = AroOfficeList::rowsOf(AroOffice::all(repo_));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    auto* heading = new QLabel(QStringLiteral("ARO addresses"));
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* intro = new QLabel(QStringLiteral("Flight plans go to the office of the departure's region; an office without regions takes the rest."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    rowsBox_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsBox_);
    if (editable_) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add office"));
        add->setObjectName(QStringLiteral("aro-add"));
        add->setFlat(true);
        // Can rebuild at once, unlike the remove buttons: this button lies outside rowsBox_ and is
        // not among the widgets deleted.
        connect(add, &QPushButton::clicked, this, [this] {
            rows_.append(AroOfficeRow());
            rebuildRows();
        });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    column->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("aro-error"));
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("aro-cancel"));
    // Push buttons in a QDialog are auto-default, so Enter in a text field could press Cancel and
    // drop the edits; this takes Cancel out of the choice.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    if (editable_) {
        auto* saveButton = new QPushButton(QStringLiteral("Save"));
        saveButton->setObjectName(QStringLiteral("aro-save"));
        saveButton->setProperty("filled", true);
        connect(saveButton, &QPushButton::clicked, this, &AroOfficesDialog::save);
        buttons->addWidget(saveButton);
    }
    layout->addLayout(buttons);
    rebuildRows();
}

// Throws the cards away and builds them again from rows_, where the fields have already written
// their text, so nothing typed is lost. A card's handlers hold the row's position, so a removal
// has to be followed by a rebuild.
void AroOfficesDialog::rebuildRows()
{
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // takeAt hands over the layout item only; the card is a child of rowsBox_ and would stay
        // there if it were not deleted as well.
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    const QList<ItalyRegion>& regions = ItalyRegions::table();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("aro-row-%1").arg(i));
        card->setFrameShape(QFrame::StyledPanel);
        auto* cardLayout = new QVBoxLayout(card);
        auto* line = new QHBoxLayout;
        auto* name = new QLineEdit(rows_[i].name);
        name->setObjectName(QStringLiteral("aro-name-%1").arg(i));
        name->setPlaceholderText(QStringLiteral("Name"));
        name->setEnabled(editable_);
        auto* email = new QLineEdit(rows_[i].email);
        email->setObjectName(QStringLiteral("aro-email-%1").arg(i));
        email->setPlaceholderText(QStringLiteral("E-mail"));
        email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        email->setEnabled(editable_);
        connect(name, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            // The handler keeps an index and not a reference, because appending to rows_ may move
            // its elements. The check covers the time before a queued rebuild: with three rows,
            // removing one leaves indexes 0 and 1, while the old third card still holds 2.
            if (i < rows_.size()) rows_[i].name = t;
        });
        connect(email, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (i < rows_.size()) rows_[i].email = t;
        });
        line->addWidget(name, 1);
        line->addWidget(email, 2);
        if (editable_) {
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("aro-remove-%1").arg(i));
            remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
            remove->setToolTip(QStringLiteral("Remove"));
            connect(remove, &QToolButton::clicked, this, [this, i] {
                if (i < rows_.size()) rows_.removeAt(i);
                // Deferred: the button that was pressed is one of the widgets rebuilt.
                QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
            });
            line->addWidget(remove);
        }
        cardLayout->addLayout(line);
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 4, 4);
        for (const ItalyRegion& region : regions) {
            auto* chip = new QPushButton(region.name);
            chip->setObjectName(QStringLiteral("aro-region-%1-").arg(i) + region.name);
            chip->setCheckable(true);
            chip->setChecked(rows_[i].regions.contains(region.name));
            followChoiceLook(chip);
            chip->setEnabled(editable_);
            chip->setStyleSheet(QStringLiteral("font-size: 11px; padding: 2px 6px;"));
            connect(chip, &QPushButton::clicked, this, [this, i, name = region.name] {
                if (i < rows_.size()) AroOfficeList::toggle(rows_[i], name);
            });
            flow->addWidget(chip);
        }
        cardLayout->addWidget(chips);
        rowsLayout_->addWidget(card);
    }
}

void AroOfficesDialog::save()
{
    if (!editable_) return;
    const AroOfficeList::Saved saved = AroOfficeList::value(rows_);
    if (saved.value.is_null()) {
        error_->setText(saved.error);
        error_->show();
        return;
    }
    // The whole list goes out as one value, so removed rows need no separate delete.
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("aroOffices"), saved.value}});
    accept();
}

QCoro::Task<> editAroOffices(QWidget* context, Repo& repo)
{
    auto* dialog = new AroOfficesDialog(repo, context);
    ModalResult<bool> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed.complete(true); });
    // Covers a dialog destroyed without finishing, for instance along with its parent window;
    // without it the awaiting coroutine would never resume. After a normal close both handlers
    // run, finished first, because the dialog deletes itself.
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(false); });
    dialog->open();
    co_await closed;
}
