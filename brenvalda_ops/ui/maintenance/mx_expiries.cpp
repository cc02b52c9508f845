/*
 * Builds the page of expiring items, one collapsible section per helicopter, and the dialogs that
 * edit airframe hours, items and warning thresholds. For each helicopter the usage is worked out
 * first, then the entries judged against it and the thresholds, and both feed the timeline and the
 * rows. The widgets keep record ids rather than records and fetch the record again when tapped.
 * Edits go back to the store as a patch of field changes; the dialogs do not update the page
 * themselves.
 */
#include "ui/maintenance/mx_expiries.h"

#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/date_field.h"
#include "ui/maintenance/mx_pill.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/mx_timeline.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"
#include "model/number.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/scope_banner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds one row: the coloured dot in front, the title and subtitle, and the level pill at the
// end. Only an editor's row gets the done button and reacts to a tap.
QWidget* mxExpiryRow(Repo& repo, const MxEntry& e, bool editor)
{
    auto* trailing = new QWidget;
    auto* t = new QHBoxLayout(trailing);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(new MxPill(MxColours::of(e.status.level), label(e.status.level)));
    // The handlers below take a copy of the id and not the entry, because e belongs to a list that
    // is gone once the page is built.
    const QString id = e.item.id();
    if (editor) {
        auto* done = new QToolButton;
        done->setObjectName(QStringLiteral("mx-done-") + id);
        done->setIcon(materialIcon(QStringLiteral("check"), MxColours::ok()));
        done->setToolTip(QStringLiteral("Done"));
        QObject::connect(done, &QToolButton::clicked, done, [&repo, id] {
            // The person is asked for at the click and not when the row is built, so the mark
            // carries whoever is signed in at that moment. With nobody signed in nothing is
            // written.
            if (const auto me = repo.signedInPerson()) repo.patch(MxItem::recordType, id, MxItem::markDone(*me, MxRepo::now(repo)));
        });
        t->addWidget(done);
    }
    auto* row = new ListEntry(e.item.label(), {.subtitle = MxTexts::expirySubtitle(e.item, e.status), .trailing = trailing,
                                               .tappable = editor});
    row->setObjectName(QStringLiteral("mx-row-") + id);
    row->titleLabel()->setWordWrap(true);
    // The dot can only be put in front when the entry is laid out by a QHBoxLayout; with another
    // layout the row simply has no dot, and none is created.
    if (auto* box = qobject_cast<QHBoxLayout*>(row->layout())) box->insertWidget(0, new MxDot(MxColours::of(e.status.level), 14));
    if (editor)
        QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] {
            // The record is looked up again so that the dialog starts from its present values. If
            // the store no longer returns it, the tap does nothing.
            if (const SyncRecord* r = repo.get(id)) showMxItemDialog(row, repo, MxItem(*r).helicopterId(), {.item = MxItem(*r)});
        });
    return row;
}

// The caller passes today and the thresholds in, so all sections of one page are judged by the
// same day and limits.
QWidget* mxHeliExpiries(Repo& repo, const Helicopter& heli, const QString& today, const MxThresholds& thresholds, bool editor)
{
    // The same usage serves the entries, the hours line and the timeline, which keeps the three in
    // agreement.
    const MxUsage usage = MxPlan::usage(repo, heli.id(), today);
    const QList<MxEntry> entries = MxExpiries::entries(repo, heli.id(), usage, thresholds, today);
    const MxLevel worst = MxExpiries::worst(entries);
    const QString title = heli.registration().isEmpty() ? heli.label() : heli.registration() + QStringLiteral(" · ") + heli.model();
    const QString key = QStringLiteral("mx.expiries.") + heli.id();
    // The key holds the helicopter's id, so no two helicopters share one. A section starts closed
    // only when its worst level is ok and it has more than four entries: five ok items start
    // closed, four ok items start open, and five with one of them soon start open.
    auto* section = new CollapsibleSection(
        key, title,
        {.icon = QStringLiteral("hourglass_empty"),
         .summary = entries.isEmpty() ? QStringLiteral("Nothing expires")
                                      : QString::number(entries.size()) + QStringLiteral(" items · ") + label(worst),
         .trailing = new MxPill(MxColours::of(worst), label(worst)),
         .initiallyOpen = !(worst == MxLevel::ok && entries.size() > 4)});
    section->setObjectName(QStringLiteral("mx-exp-") + heli.id());

    auto* usageRow = new QWidget;
    auto* u = new QHBoxLayout(usageRow);
    u->setContentsMargins(0, 0, 0, 0);
    u->addWidget(new IconLabel(QStringLiteral("speed"), 18, usage.known ? MxColours::ok() : MxColours::soon()));
    // The daily rate is shown per week: 1.5 hours a day reads as 10.5 h/week. Without entered
    // hours the line turns into a warning in the soon colour, since there is no figure to hold the
    // hour limits against.
    QLabel* usageText = usage.known ? new QLabel(QStringLiteral("Airframe ") + mxHours(usage.hours) + QStringLiteral(" h · ") +
                                                 mxHours(usage.perDay * 7) + QStringLiteral(" h/week lately"))
                                    : mxColoured(QStringLiteral("Airframe hours not entered: hour limits cannot be judged"), MxColours::soon());
    usageText->setObjectName(QStringLiteral("mx-usage"));
    usageText->setWordWrap(true);
    u->addWidget(usageText, 1);
    if (editor) {
        auto* hours = new QPushButton(materialIcon(QStringLiteral("edit")), QStringLiteral("Hours"));
        hours->setObjectName(QStringLiteral("mx-hours-") + heli.id());
        const QString id = heli.id();
        QObject::connect(hours, &QPushButton::clicked, hours, [hours, &repo, id] { showMxHoursDialog(hours, repo, id); });
        u->addWidget(hours);
    }
    section->addWidget(usageRow);
    if (!entries.isEmpty()) {
        // For a reader tap stays an empty function and is handed to the timeline like that.
        MxTimeline::TapAction tap;
        if (editor) {
            const QString heliId = heli.id();
            tap = [section, &repo, heliId](const MxItem& item) {
                // The timeline passes its own copy or view of the item, so its id is used to fetch
                // the current record before editing.
                if (const SyncRecord* r = repo.get(item.id())) showMxItemDialog(section, repo, heliId, {.item = MxItem(*r)});
            };
        }
        section->addWidget(new MxTimeline(entries, usage, today, tap));
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        section->addWidget(line);
        for (const MxEntry& e : entries) section->addWidget(mxExpiryRow(repo, e, editor));
    }
    if (editor) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add expiry"));
        add->setObjectName(QStringLiteral("mx-add-") + heli.id());
        const QString id = heli.id();
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, id] { showMxItemDialog(add, repo, id); });
        section->addWidget(add);
    }
    return section;
}

QLineEdit* mxExpiriesField(const QString& name, const QString& text)
{
    auto* f = new QLineEdit(text);
    f->setObjectName(name);
    return f;
}

} // namespace

// Thresholds and day are fetched inside the lambda, so a kept count costs none of these lookups,
// and what they read falls within the time in which cachedCount collects its reads.
int MxExpiriesScreen::attention(const Repo& repo)
{
    return MxRepo::cachedCount(repo, QStringLiteral("expiries"), [&repo] {
        return MxExpiries::attention(repo, MxRepo::mxThresholds(repo), MxRepo::today(repo));
    });
}

MxExpiriesScreen::MxExpiriesScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-expiries-screen"));
    // The builder takes rights, helicopters, day and thresholds from the store each time it runs,
    // so nothing from an earlier build is carried over. It holds repo by reference, so the store
    // has to outlive the screen.
    screen_ = new MxScreen(repo, QStringLiteral("Expiries"), [&repo](MxScreen*, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        page->addWidget(mxBanner(repo, QStringLiteral("Technicians and CAMO add expiries; changes are saved for everybody")));
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        if (helicopters.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("flight"), QStringLiteral("No helicopters in service")));
        const QString today = MxRepo::today(repo);
        const MxThresholds thresholds = MxRepo::mxThresholds(repo);
        for (const Helicopter& h : helicopters) page->addWidget(mxHeliExpiries(repo, h, today, thresholds, editor));
    });
    // The thresholds button follows the right, which the signed-in person may gain later.
    auto* tune = new QToolButton;
    tune->setObjectName(QStringLiteral("mx-thresholds"));
    tune->setIcon(materialIcon(QStringLiteral("tune")));
    tune->setToolTip(QStringLiteral("When items are flagged"));
    tune->setVisible(MxRepo::mxCanConfigure(repo));
    connect(tune, &QToolButton::clicked, this, [this, &repo] { showMxThresholdsDialog(this, repo); });
    // The button is the context of this connection, so the handler goes away with it.
    connect(&repo, &Repo::changed, tune, [tune, &repo] { tune->setVisible(MxRepo::mxCanConfigure(repo)); });
    screen_->scaffold()->addAction(tune);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

// Saves the airframe total as a figure together with the day it was true on. The field starts
// empty when no hours are known, not at zero, so an unknown total is not mistaken for a real one.
void showMxHoursDialog(QWidget* context, Repo& repo, const QString& helicopterId)
{
    const QString today = MxRepo::today(repo);
    const MxUsage usage = MxPlan::usage(repo, helicopterId, today);
    const auto heli = Lookups::helicopter(repo, helicopterId);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("The total hours on the airframe today, as in the technical log. Flights recorded in the app "
                                           "add to it from tomorrow."));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addWidget(new QLabel(QStringLiteral("Hours today")));
    auto* hours = mxExpiriesField(QStringLiteral("mx-hours-field"), usage.known ? mxHours(usage.hours) : QString());
    column->addWidget(hours);
    auto* dialog = openMxDialog(context, QStringLiteral("Airframe hours of ") + (heli ? heli->registration() : QString()),
                                QStringLiteral("Save"), body, [&repo, helicopterId, hours, today] {
        // Text that gives no number and a number below zero write nothing; 0 is accepted.
        const auto value = Numbers::parseReal(hours->text());
        if (!value || *value < 0) return;
        FieldChanges c;
        c.set(QStringLiteral("hours"), Json(*value));
        // This is the day on which the dialog was opened, so a save just after midnight still
        // files the figure under the day it was asked for.
        c.set(QStringLiteral("date"), today);
        c.set(QStringLiteral("helicopterId"), helicopterId);
        // The record id is derived from the helicopter's id, so saving again changes the same
        // record instead of adding a second one.
        repo.patch(MxHours::recordType, MxHours::idFor(helicopterId), c);
    });
    dialog->setObjectName(QStringLiteral("mx-hours-dialog"));
}

namespace mxItemDialogParts {

// The item dialog's fields, read again when it saves.
struct Form {
    // The widget pointers do not own anything: the widgets belong to the dialog's body, so a Form
    // may only be read while that dialog exists.
    QLineEdit* title = nullptr;
    QComboBox* category = nullptr;
    // Only programmed work is planned at a site.
    QComboBox* site = nullptr;
    // The dates are shared because Form is copied into the save handler: the date field's callback
    // writes the value and the handler reads the same one, long after addFields has returned.
    std::shared_ptr<std::optional<QString>> planned;
    std::shared_ptr<std::optional<QString>> due;
    QLineEdit* dueHours = nullptr;
    QLineEdit* startHours = nullptr;
    QPlainTextEdit* note = nullptr;
};

// Fills the column from the item, or with blanks for a new one. Only the kind "programmed" gets
// the planned date and the site; for other kinds site stays null, and the save handler goes by
// that.
Form addFields(QVBoxLayout* column, Repo& repo, const std::optional<MxItem>& item, const QString& kind)
{
    const auto hoursText = [](std::optional<double> h) { return h ? mxHours(*h) : QString(); };
    Form f;
    column->addWidget(new QLabel(QStringLiteral("What")));
    f.title = mxExpiriesField(QStringLiteral("mx-title"), item ? item->title() : QString());
    column->addWidget(f.title);
    column->addWidget(new QLabel(QStringLiteral("Type")));
    f.category = new QComboBox;
    f.category->setObjectName(QStringLiteral("mx-category"));
    for (MxCategory c : allMxCategories) f.category->addItem(label(c), key(c));
    // The combo box is matched by the category's key and not by its visible label. A new item
    // starts as an inspection.
    f.category->setCurrentIndex(f.category->findData(key(item ? item->category() : MxCategory::inspection)));
    column->addWidget(f.category);
    // Both dates start from the item, so saving without touching a date field writes back the date
    // that was there.
    f.planned = std::make_shared<std::optional<QString>>(item ? item->plannedDate() : std::nullopt);
    f.due = std::make_shared<std::optional<QString>>(item ? item->dueDate() : std::nullopt);
    const QString siteId = item ? item->record().str("siteId").value_or(QString()) : QString();
    if (kind == u"programmed") {
        column->addWidget(new DateField(QStringLiteral("Planned for"), *f.planned, [planned = f.planned](const std::optional<QString>& d) { *planned = d; }));
        column->addWidget(new QLabel(QStringLiteral("Where")));
        f.site = new QComboBox;
        f.site->setObjectName(QStringLiteral("mx-site"));
        // This entry has to come first, because index 0 is the fallback below. Its data is an
        // empty id, which the save handler turns into null.
        f.site->addItem(QStringLiteral("Not decided"), QString());
        for (const MxSite& s : MaintenancePlanLookups::mxSites(repo))
            f.site->addItem((s.isSample() ? QStringLiteral("[Sample] ") : QString()) + s.name(), s.id());
        // findData gives -1 for a site that is not in the list, and the maximum turns that into 0,
        // "Not decided". With two sites listed, the second one is at index 2.
        f.site->setCurrentIndex(std::max(0, f.site->findData(siteId)));
        column->addWidget(f.site);
    }
    column->addWidget(new DateField(QStringLiteral("Due on (date)"), *f.due, [due = f.due](const std::optional<QString>& d) { *due = d; }));
    column->addWidget(new QLabel(QStringLiteral("Due at airframe hours (optional)")));
    f.dueHours = mxExpiriesField(QStringLiteral("mx-due-hours"), hoursText(item ? item->dueHours() : std::nullopt));
    column->addWidget(f.dueHours);
    column->addWidget(new QLabel(QStringLiteral("Counted from hours (optional, for the share used)")));
    f.startHours = mxExpiriesField(QStringLiteral("mx-start-hours"), hoursText(item ? item->startHours() : std::nullopt));
    column->addWidget(f.startHours);
    column->addWidget(mxSmall(QStringLiteral("With both a date and hours, whichever comes first counts.")));
    column->addWidget(new QLabel(QStringLiteral("Note (optional)")));
    f.note = new QPlainTextEdit(item ? item->record().str("note").value_or(QString()) : QString());
    f.note->setObjectName(QStringLiteral("mx-note"));
    // Tab moves on to the next field instead of being typed into the note.
    f.note->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels: a line spacing of 17 gives a height of 50.
    f.note->setFixedHeight(f.note->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(f.note);
    return f;
}

// Adds the delete button, whose question opens on top of the item dialog. Answering no leaves the
// item dialog open with its fields as they were.
void addDeleteButton(AskDialog* dialog, Repo& repo, const QString& id, const QString& itemTitle)
{
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("mx-delete"));
    dialog->layout()->addWidget(remove);
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, &repo, id, itemTitle] {
        askRemove(dialog, itemTitle, [dialog, &repo, id] {
            // Deleting is itself a patch that sets a flag on the record. The dialog is then
            // rejected, not accepted, so the save handler does not run and write the fields after
            // the deletion.
            repo.patch(MxItem::recordType, id, FieldChanges().set(QStringLiteral("_deleted"), Json(true)));
            dialog->reject();
        });
    });
}

} // namespace mxItemDialogParts

// Serves both for editing and for adding. A given item decides id, kind and source, and the kind
// and source in options count only when there is none.
void showMxItemDialog(QWidget* context, Repo& repo, const QString& helicopterId, const MxItemDialogOptions& options)
{
    // The dialogs check the right themselves: whatever opens them, only editors write.
    if (!MxRepo::mxCanEdit(repo)) return;
    const std::optional<MxItem>& item = options.item;
    const QString kind = item ? item->kind() : options.kind;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const mxItemDialogParts::Form form = mxItemDialogParts::addFields(column, repo, item, kind);

    // A new id is drawn when the dialog opens, but nothing is stored under it until Save.
    const QString id = item ? item->id() : MxItem::newId();
    const MxSource source = item ? item->source() : options.source;
    // Planned date and site are kept as raw values because the form shows them for programmed work
    // only. For a new item both are null.
    const Json keptPlanned = item ? (*item).record()["plannedDate"] : Json();
    const Json keptSite = item ? (*item).record()["siteId"] : Json();
    const QString dialogTitle = item ? QStringLiteral("Edit") : kind == u"programmed" ? QStringLiteral("Programmed work") : QStringLiteral("New expiry");
    // Everything but repo is copied, because this function has returned by the time Save is
    // pressed. The copied Form still points at the live widgets and the shared dates, so the
    // handler sees what was entered last.
    auto* dialog = openMxDialog(context, dialogTitle, QStringLiteral("Save"), body, [=, &repo] {
        // A missing date is written as null and not left out, so clearing a date is part of the
        // change. Hours work the same way: text that gives no number becomes null.
        const auto orNull = [](const std::optional<QString>& t) { return t ? toJson(*t) : Json(); };
        const auto hoursJson = [](QLineEdit* f) {
            const auto h = Numbers::parseReal(f->text());
            return h ? Json(*h) : Json();
        };
        FieldChanges c;
        c.set(QStringLiteral("kind"), kind);
        c.set(QStringLiteral("helicopterId"), helicopterId);
        c.set(QStringLiteral("title"), form.title->text().trimmed());
        c.set(QStringLiteral("category"), form.category->currentData().toString());
        c.set(QStringLiteral("source"), key(source));
        c.set(QStringLiteral("dueDate"), orNull(*form.due));
        c.set(QStringLiteral("dueHours"), hoursJson(form.dueHours));
        c.set(QStringLiteral("startHours"), hoursJson(form.startHours));
        // A site box exists only for programmed work. Otherwise the kept values are written back,
        // so editing the title of another kind of item leaves its planned date and site as they
        // were when the dialog opened.
        if (form.site) {
            c.set(QStringLiteral("plannedDate"), orNull(*form.planned));
            const QString chosen = form.site->currentData().toString();
            c.set(QStringLiteral("siteId"), chosen.isEmpty() ? Json() : toJson(chosen));
        } else {
            c.set(QStringLiteral("plannedDate"), keptPlanned);
            c.set(QStringLiteral("siteId"), keptSite);
        }
        c.set(QStringLiteral("note"), form.note->toPlainText().trimmed());
        repo.patch(MxItem::recordType, id, c);
    });
    dialog->setObjectName(QStringLiteral("mx-item-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("mx-save"));
    // The starting state is set by hand because textChanged fires only on later edits. A new item
    // therefore begins with Save disabled, and a title of spaces alone does not enable it.
    dialog->actionButton()->setEnabled(!form.title->text().trimmed().isEmpty());
    QObject::connect(form.title, &QLineEdit::textChanged, dialog,
                     [dialog](const QString& t) { dialog->actionButton()->setEnabled(!t.trimmed().isEmpty()); });
    // Only an existing item can be deleted; a new one has no record yet.
    if (item) mxItemDialogParts::addDeleteButton(dialog, repo, id, item->title());
}

// Shows six limits for each category and saves all categories in one change. Without the right to
// configure, no dialog opens.
void showMxThresholdsDialog(QWidget* context, Repo& repo)
{
    if (!MxRepo::mxCanConfigure(repo)) return;
    const MxThresholds current = MxRepo::mxThresholds(repo);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* intro = new QLabel(QStringLiteral("Orange when due soon, red when critical. Dates count days left; hours count the share of the "
                                            "interval used (when the item has a start), else the hours left."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    static const QStringList labels{QStringLiteral("Orange days left"),  QStringLiteral("Red days left"),
                                    QStringLiteral("Orange % used"),     QStringLiteral("Red % used"),
                                    QStringLiteral("Orange hours left"), QStringLiteral("Red hours left")};
    // The map is shared with the save handler, which finds each field by category key and field
    // name, such as key(c) + ".name". Both places must join them in the same way.
    auto fields = std::make_shared<QHash<QString, QLineEdit*>>();
    for (MxCategory c : allMxCategories) {
        auto* heading = new QLabel(label(c));
        heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
        column->addWidget(heading);
        auto* grid = new QGridLayout;
        const MxWarn warn = current.of(c);
        for (int i = 0; i < 6; ++i) {
            // Labels and field names are paired by position, so the two lists must keep the same
            // order and each hold six entries.
            const QString name = MxThresholdForm::fieldNames()[i];
            // Three fields stand side by side, each label above its input. For i = 4, i / 3 is 1
            // and i % 3 is 1: the label goes to row 2, the input to row 3, both in column 1.
            grid->addWidget(mxSmall(labels[i]), (i / 3) * 2, i % 3);
            auto* f = mxExpiriesField(QStringLiteral("mx-warn-") + key(c) + u'-' + name, MxThresholdForm::text(warn, name));
            grid->addWidget(f, (i / 3) * 2 + 1, i % 3);
            fields->insert(key(c) + u'.' + name, f);
        }
        column->addLayout(grid);
    }
    auto* dialog = openMxDialog(context, QStringLiteral("When items are flagged"), QStringLiteral("Save"), body, [&repo, current, fields] {
        JsonObject all;
        for (MxCategory c : allMxCategories) {
            QHash<QString, QString> texts;
            for (const QString& name : MxThresholdForm::fieldNames()) texts.insert(name, fields->value(key(c) + u'.' + name)->text());
            // Each category is read on top of the limits that were in force when the dialog
            // opened, which are passed along with the texts.
            all[key(c).toStdString()] = MxThresholdForm::read(current.of(c), texts).toJson();
        }
        // The thresholds sit in the single settings record under one field, so this replaces the
        // whole set while the change names no other setting.
        repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges().set(QStringLiteral("mxWarn"), Json(std::move(all))));
    });
    dialog->setObjectName(QStringLiteral("mx-thresholds-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("mx-thresholds-save"));
    auto* defaults = new QPushButton(QStringLiteral("Defaults"));
    defaults->setObjectName(QStringLiteral("mx-thresholds-defaults"));
    dialog->layout()->addWidget(defaults);
    // Takes effect at once, without Save: an empty object is stored in place of the limits, and no
    // default numbers are written. Rejecting the dialog keeps the save handler from storing the
    // texts still in the fields over it.
    QObject::connect(defaults, &QPushButton::clicked, dialog, [dialog, &repo] {
        repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges().set(QStringLiteral("mxWarn"), Json(JsonObject())));
        dialog->reject();
    });
}
