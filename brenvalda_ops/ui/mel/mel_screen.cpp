/*
 * Draws the MEL section and its item editor. MelScreen hands MxScreen a builder function that lays
 * out the page from the repo: a card for each machine, then the item list, sorted and filtered by
 * query_. That function can run again for a rebuild, so what must outlive one build is kept
 * outside the page's widgets: the items in the repo and the search text in query_. editMelItem()
 * serves new and existing items alike, opened from the add button or a tile's Edit, and saves
 * through repo.patch().
 */
#include "ui/mel/mel_screen.h"

#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/wrap_grid.h"
#include "ui/maintenance/defects_panel.h"
#include "ui/maintenance/mel_badge.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/standard_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget* melScreenMachineCard(Repo& repo, const Machine& machine, const QString& today)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("mel-machine-") + machine.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(machine.label);
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    head->addWidget(name, 1);
    head->addWidget(new MelBadge(MelLookups::melStatus(repo, machine.id, today).level()));
    column->addLayout(head);
    column->addWidget(new DefectsPanel(repo, machine));
    return card;
}

// One item of the list: a head button that stays in view and a details block that starts hidden.
// Procedures and remarks are added only when they hold text, Edit and Remove only when mayEdit is
// true. The lambdas keep repo by reference, so the repo has to outlive the tile.
class MelItemTile : public QFrame {
public:
    MelItemTile(Repo& repo, const MelItem& item, bool mayEdit)
    {
        setObjectName(QStringLiteral("mel-item:") + item.id());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 6, 8, 6);
        auto* head = new QPushButton(item.label());
        head->setObjectName(QStringLiteral("mel-item-head"));
        head->setStyleSheet(QStringLiteral("text-align: left; font-weight: 600;"));
        column->addWidget(head);
        // An empty typeId means the item is for all machines, so it is looked up as none and the
        // subtitle gets an empty type name. A type that is not found ends the same way.
        const auto type = Lookups::heliType(repo, item.typeId().isEmpty() ? std::nullopt : std::optional(item.typeId()));
        column->addWidget(mxSmall(MelList::subtitle(item, type ? type->name() : QString())));
        auto* details = new QWidget;
        details->setObjectName(QStringLiteral("mel-item-details"));
        auto* d = new QVBoxLayout(details);
        d->setContentsMargins(0, 0, 0, 0);
        if (!item.maintenanceProc().isEmpty()) d->addWidget(mxSmall(QStringLiteral("(M) ") + item.maintenanceProc()));
        if (!item.operationsProc().isEmpty()) d->addWidget(mxSmall(QStringLiteral("(O) ") + item.operationsProc()));
        if (!item.remarks().isEmpty()) d->addWidget(mxSmall(QStringLiteral("Remarks: ") + item.remarks()));
        if (mayEdit) {
            auto* row = new QHBoxLayout;
            auto* edit = new QPushButton(materialIcon(QStringLiteral("edit")), QStringLiteral("Edit"));
            edit->setObjectName(QStringLiteral("mel-edit"));
            auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove"));
            remove->setObjectName(QStringLiteral("mel-remove"));
            const QString id = item.id();
            const QString label = item.label();
            // Fetched by id at the click, so the editor starts from the values stored at that
            // moment; if the record is gone by then, nothing opens.
            QObject::connect(edit, &QPushButton::clicked, this, [this, &repo, id] {
                if (const SyncRecord* r = repo.get(id)) editMelItem(this, repo, MelItem(*r));
            });
            QObject::connect(remove, &QPushButton::clicked, this, [this, &repo, id, label] {
                askRemove(this, label, [&repo, id] { repo.remove(MelItem::recordType, id); });
            });
            row->addWidget(edit);
            row->addWidget(remove);
            row->addStretch();
            d->addLayout(row);
        }
        details->setVisible(false);
        column->addWidget(details);
        // isVisible() is also false while a parent is hidden, but a user's click comes from a tile
        // on screen, so here it tells the block's own state.
        QObject::connect(head, &QPushButton::clicked, details, [details] { details->setVisible(!details->isVisible()); });
    }
};

QLineEdit* melItemField(const QString& name, const QString& text)
{
    auto* f = new QLineEdit(text);
    f->setObjectName(name);
    return f;
}

// A whole number of the item as text; blank for a new item or an unset number.
QString melItemNumber(const std::optional<MelItem>& item, const char* key)
{
    if (!item) return QString();
    const auto n = item->record().whole(QString::fromLatin1(key));
    return n ? QString::number(*n) : QString();
}

// Row 0 carries an empty id and stands for every type. findData() returns -1 for an id that is not
// in the list, and an index of -1 would leave the box with nothing selected, so std::max lifts it
// to row 0.
QComboBox* melItemTypeBox(Repo& repo, const std::optional<MelItem>& item)
{
    auto* type = new QComboBox;
    type->setObjectName(QStringLiteral("mel-type"));
    type->addItem(QStringLiteral("All machines"), QString());
    for (const HeliType& t : Lookups::heliTypes(repo)) type->addItem(t.name(), t.id());
    type->setCurrentIndex(std::max(0, item ? type->findData(item->typeId()) : 0));
    return type;
}

// The repair categories with their default intervals; a new item starts in C.
QComboBox* melItemCategoryBox(const std::optional<MelItem>& item)
{
    auto* category = new QComboBox;
    category->setObjectName(QStringLiteral("mel-category"));
    for (MelCategory c : allMelCategories) {
        // A category without default days gets the text about the remarks; the others show their
        // number of days. What a save stores is the key, not this text.
        const auto days = defaultDays(c);
        category->addItem(days ? label(c) + QStringLiteral(" (") + QString::number(*days) + QStringLiteral(" days)")
                               : QStringLiteral("A (as stated in the remarks)"),
                          key(c));
    }
    category->setCurrentIndex(category->findData(key(item ? item->category() : MelCategory::c)));
    return category;
}

} // namespace

// Takes the day from MxRepo::today(), as the machine cards do, so badge and cards go by the same
// date.
int MelScreen::badge(const Repo& repo)
{
    return MxRepo::cachedCount(repo, QStringLiteral("mel"), [&repo] { return MelList::badge(repo, MxRepo::today(repo)); });
}

MelScreen::MelScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mel-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("MEL"), [this, &repo](MxScreen* screen, QVBoxLayout* page) {
        const auto me = repo.signedInPerson();
        // With nobody signed in, me is empty and the page is read-only. The same flag decides the
        // add button, the tiles' Edit and Remove and the hint for an empty list.
        const bool mayEdit = me && MxRules::canEdit(*me);
        // Both branches call setFab() because the screen outlives a build: a button set while the
        // person could edit would otherwise stay after a rebuild without that right.
        if (mayEdit)
            screen->setFab(QStringLiteral("add"), QStringLiteral("MEL item"), QStringLiteral("add-mel-item"),
                           [screen, &repo] { editMelItem(screen, repo, std::nullopt); });
        else
            screen->setFab({}, {}, {}, {});
        page->addWidget(mxSmall(QStringLiteral("Every open defect is compared with the MEL. Defects are reported in the Maintenance tab.")));
        const QList<Machine> machines = MachineLookup::machines(repo);
        if (machines.isEmpty()) page->addWidget(new QLabel(QStringLiteral("No helicopters or aircraft in service.")));
        const QString today = MxRepo::today(repo);
        QList<QWidget*> cards;
        for (const Machine& m : machines) cards.append(melScreenMachineCard(repo, m, today));
        page->addWidget(new WrapGrid(340, 8, cards));

        auto* list = new SectionCard(QStringLiteral("Minimum Equipment List"),
                                     {.subtitle = QStringLiteral("ATA chapter, number installed / required for dispatch, repair "
                                                                 "category (A as stated, B 3 days, C 10 days, D 120 days) and procedures."),
                                      .icon = QStringLiteral("rule")});
        // The box is made anew with each build, so it starts with the text kept in query_.
        // textEdited is sent for the user's typing and not for setText(), so filling the box by
        // code schedules no rebuild.
        auto* search = new QLineEdit(query_);
        search->setObjectName(QStringLiteral("mel-search"));
        search->setPlaceholderText(QStringLiteral("Search items"));
        markSearchField(search);
        search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
        connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
            query_ = text;
            screen_->builder()->scheduleRebuild();
        });
        list->addWidget(search);
        QList<MelItem> items = MelLookups::melItems(repo).values();
        // The parts are joined with U+001F, which sorts before digits and letters, so a shorter
        // chapter comes before a longer one that begins with it: chapter "2" with item "9" stands
        // before chapter "21" with item "1". Equal keys fall back to the id, because std::sort
        // keeps no order among equals and tiles could otherwise swap places between builds.
        std::sort(items.begin(), items.end(), [](const MelItem& a, const MelItem& b) {
            const QString ka = a.ata() + u'\x1f' + a.itemNo() + u'\x1f' + a.title();
            const QString kb = b.ata() + u'\x1f' + b.itemNo() + u'\x1f' + b.title();
            return ka != kb ? ka < kb : a.id() < b.id();
        });
        // Noted before the filter runs, to tell a MEL without items from a search without a hit.
        const bool any = !items.isEmpty();
        items.erase(std::remove_if(items.begin(), items.end(), [this](const MelItem& i) { return !MelList::matches(i, query_); }),
                    items.end());
        if (!any)
            list->addWidget(mxSmall(QStringLiteral("The MEL has no items yet. ") +
                                    (mayEdit ? QStringLiteral("Add them with the button below.") : QStringLiteral("The technicians add them."))));
        else if (items.isEmpty())
            list->addWidget(mxSmall(QStringLiteral("Nothing matches.")));
        for (const MelItem& item : items) list->addWidget(new MelItemTile(repo, item, mayEdit));
        page->addWidget(list);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

// Fills a grid of fields from the item, or leaves them at their defaults for a new one, and writes
// to the repo only in the function given to openMxDialog(). Until that function runs nothing is
// stored, not even for the id made for a new item.
void editMelItem(QWidget* context, Repo& repo, const std::optional<MelItem>& item)
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* ata = melItemField(QStringLiteral("mel-ata"), item ? item->ata() : QString());
    auto* itemNo = melItemField(QStringLiteral("mel-number"), item ? item->itemNo() : QString());
    auto* title = melItemField(QStringLiteral("mel-title"), item ? item->title() : QString());
    grid->addWidget(new QLabel(QStringLiteral("ATA chapter")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Item number")), 0, 1, 1, 2);
    grid->addWidget(ata, 1, 0);
    grid->addWidget(itemNo, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Item")), 2, 0, 1, 3);
    grid->addWidget(title, 3, 0, 1, 3);
    auto* type = melItemTypeBox(repo, item);
    grid->addWidget(new QLabel(QStringLiteral("Helicopter type")), 4, 0, 1, 3);
    grid->addWidget(type, 5, 0, 1, 3);
    auto* installed = melItemField(QStringLiteral("mel-installed"), melItemNumber(item, "installed"));
    auto* required = melItemField(QStringLiteral("mel-required"), melItemNumber(item, "required"));
    grid->addWidget(new QLabel(QStringLiteral("Installed")), 6, 0);
    grid->addWidget(new QLabel(QStringLiteral("Required for dispatch")), 6, 1, 1, 2);
    grid->addWidget(installed, 7, 0);
    grid->addWidget(required, 7, 1, 1, 2);
    auto* category = melItemCategoryBox(item);
    grid->addWidget(new QLabel(QStringLiteral("Repair category")), 8, 0, 1, 3);
    grid->addWidget(category, 9, 0, 1, 3);
    auto* days = melItemField(QStringLiteral("mel-days"), melItemNumber(item, "limitDays"));
    grid->addWidget(new QLabel(QStringLiteral("Days (only when the item states its own interval)")), 10, 0, 1, 3);
    grid->addWidget(days, 11, 0, 1, 3);
    auto* noRelief = new QCheckBox(QStringLiteral("No go (no dispatch with this item inoperative)"));
    noRelief->setObjectName(QStringLiteral("mel-no-go"));
    noRelief->setChecked(item && item->noRelief());
    grid->addWidget(noRelief, 12, 0, 1, 3);
    // Rows 0 to 12 are taken above. Each call of text() uses two more, one for the label and one
    // for the field, so the three calls fill rows 13 to 18.
    int row = 13;
    const auto text = [&](const QString& label, const QString& name, const QString& value) {
        grid->addWidget(new QLabel(label), row++, 0, 1, 3);
        auto* f = new QPlainTextEdit(value);
        f->setObjectName(name);
        f->setTabChangesFocus(true);
        // Room for two lines plus 16 pixels: a line spacing of 17 gives a height of 50.
        f->setFixedHeight(f->fontMetrics().lineSpacing() * 2 + 16);
        grid->addWidget(f, row++, 0, 1, 3);
        return f;
    };
    auto* mProc = text(QStringLiteral("(M) maintenance procedure"), QStringLiteral("mel-m"), item ? item->maintenanceProc() : QString());
    auto* oProc = text(QStringLiteral("(O) operations procedure"), QStringLiteral("mel-o"), item ? item->operationsProc() : QString());
    auto* remarks = text(QStringLiteral("Remarks and exceptions"), QStringLiteral("mel-remarks"), item ? item->remarks() : QString());
    // Chosen before the dialog opens, not on saving, so repeated saves from one dialog go to one
    // record.
    const QString id = item ? item->id() : MelItem::newId();
    // The function runs after editMelItem() has returned, so it holds copies of the widget
    // pointers and the id. The repo alone is held by reference.
    auto* dialog = openMxDialog(context, item ? QStringLiteral("Edit MEL item") : QStringLiteral("New MEL item"), QStringLiteral("Save"),
                                body, [=, &repo] {
        if (title->text().trimmed().isEmpty()) return;
        // Text that is not a whole number becomes an empty Json, so clearing a field also clears
        // the stored number: " 12 " gives 12, "" gives Json().
        const auto whole = [](QLineEdit* f) {
            bool ok = false;
            const qint64 n = f->text().trimmed().toLongLong(&ok);
            return ok ? Json(n) : Json();
        };
        FieldChanges c;
        c.set(QStringLiteral("ata"), ata->text().trimmed());
        c.set(QStringLiteral("itemNo"), itemNo->text().trimmed());
        c.set(QStringLiteral("title"), title->text().trimmed());
        c.set(QStringLiteral("typeId"), type->currentData().toString());
        c.set(QStringLiteral("installed"), whole(installed));
        c.set(QStringLiteral("required"), whole(required));
        c.set(QStringLiteral("category"), category->currentData().toString());
        c.set(QStringLiteral("limitDays"), whole(days));
        c.set(QStringLiteral("noRelief"), Json(noRelief->isChecked()));
        c.set(QStringLiteral("maintenanceProc"), mProc->toPlainText().trimmed());
        c.set(QStringLiteral("operationsProc"), oProc->toPlainText().trimmed());
        c.set(QStringLiteral("remarks"), remarks->toPlainText().trimmed());
        repo.patch(MelItem::recordType, id, c);
    });
    dialog->setObjectName(QStringLiteral("mel-item-dialog"));
}
