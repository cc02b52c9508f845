/*
 * Lists the maintenance places and lets those with configuration rights add, edit and delete them.
 * The MxScreen callback reads the sites from the repo and builds one row each; with rights, a row
 * tap or the add button leads to the static edit(). That dialog writes through repo.patch, with
 * the same call for a new place and an existing one. The rights are checked when the page is built
 * and again when the dialog is asked for.
 */
#include "ui/maintenance/mx_locations_screen.h"

#include "ui/maintenance/mx_screens.h"
#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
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

MxLocationsScreen::MxLocationsScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-locations-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("Locations"), [&repo](MxScreen* screen, QVBoxLayout* page) {
        const bool rights = MxRepo::mxCanConfigure(repo);
        page->addWidget(rights ? new ScopeBanner(DataScope::editing, QStringLiteral("The company edits the places and what they can do"))
                               : new ScopeBanner(DataScope::company, QStringLiteral("Read only")));
        QList<MxSite> sites = MaintenancePlanLookups::mxSites(repo);
        if (sites.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("factory"), QStringLiteral("No maintenance places yet")));
        for (const MxSite& site : sites) {
            // Every level other than "major" is shown as minor, and the dialog preselects by the
            // same rule.
            const bool major = site.level() == u"major";
            QStringList lines{major ? QStringLiteral("Major maintenance") : QStringLiteral("Minor maintenance")};
            lines << site.capabilities();
            auto* row = new ListEntry((site.isSample() ? QStringLiteral("[Sample] ") : QString()) + site.name(),
                                      {.subtitle = lines.join(u'\n'), .tappable = rights});
            row->setObjectName(QStringLiteral("mx-site-") + site.id());
            mxScreensLead(row, new IconLabel(major ? QStringLiteral("factory") : QStringLiteral("handyman"), 22,
                                             major ? MxColours::ok() : MxColours::soon()));
            const QString id = site.id();
            if (rights)
                QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] {
                    // The record is fetched again at the tap, so the dialog starts from its
                    // present values and not from those the row was built with. If the repo no
                    // longer has it, nothing opens.
                    if (const SyncRecord* r = repo.get(id)) MxLocationsScreen::edit(row, repo, MxSite(*r));
                });
            page->addWidget(row);
        }
        // The button belongs to the screen and not to the page layout, so the branch without
        // rights has to clear it explicitly.
        if (rights)
            screen->setFab(QStringLiteral("add"), QStringLiteral("Add place"), QStringLiteral("mx-add-site"),
                           [screen, &repo] { MxLocationsScreen::edit(screen, repo, std::nullopt); });
        else
            screen->setFab({}, {}, {}, {});
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

// Opens the dialog on one place, or on a new one when site is empty. The input widgets live in
// body, which is handed to the dialog; the save callback reads them through plain pointers, so
// they must still exist when it runs.
void MxLocationsScreen::edit(QWidget* context, Repo& repo, const std::optional<MxSite>& site)
{
    // The check is repeated here because edit() is public and can be called from elsewhere than a
    // row of this page.
    if (!MxRepo::mxCanConfigure(repo)) return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Name")));
    auto* name = new QLineEdit(site ? site->name() : QString());
    name->setObjectName(QStringLiteral("mx-site-name"));
    column->addWidget(name);
    auto* levels = new QHBoxLayout;
    auto* minor = new QRadioButton(QStringLiteral("Minor"));
    minor->setObjectName(QStringLiteral("mx-site-minor"));
    auto* major = new QRadioButton(QStringLiteral("Major"));
    major->setObjectName(QStringLiteral("mx-site-major"));
    // The group keeps exactly one of the two levels chosen; a new place starts as minor.
    auto* group = new QButtonGroup(body);
    group->addButton(minor);
    group->addButton(major);
    (site && site->level() == u"major" ? major : minor)->setChecked(true);
    levels->addWidget(minor);
    levels->addWidget(major);
    levels->addStretch();
    column->addLayout(levels);
    column->addWidget(new QLabel(QStringLiteral("What can be done (one per line)")));
    auto* capabilities = new QPlainTextEdit(site ? site->capabilities().join(u'\n') : QString());
    capabilities->setObjectName(QStringLiteral("mx-site-capabilities"));
    // Tab moves on to the next field and does not put a tab character into a capability.
    capabilities->setTabChangesFocus(true);
    // Room for five lines plus 16 pixels: with a line spacing of 17 that is 5 * 17 + 16 = 101.
    capabilities->setFixedHeight(capabilities->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(capabilities);
    // The id is settled before the dialog opens, so saving patches the existing record or a fresh
    // id without the callback having to tell them apart.
    const QString id = site ? site->id() : MxSite::newId();
    auto* dialog = openMxDialog(context, site ? QStringLiteral("Edit place") : QStringLiteral("New place"), QStringLiteral("Save"), body,
                                [&repo, id, name, major, capabilities] {
        if (name->text().trimmed().isEmpty()) return;
        // Each line is trimmed and blank ones are dropped: "Hoist ", "" and " Paint" are stored as
        // "Hoist" and "Paint".
        JsonArray lines;
        for (const QString& line : capabilities->toPlainText().split(u'\n'))
            if (!line.trimmed().isEmpty()) lines.emplace_back(toJson(line.trimmed()));
        FieldChanges c;
        c.set(QStringLiteral("name"), name->text().trimmed());
        c.set(QStringLiteral("level"), major->isChecked() ? QStringLiteral("major") : QStringLiteral("minor"));
        c.set(QStringLiteral("capabilities"), Json(std::move(lines)));
        repo.patch(MxSite::recordType, id, c);
    });
    dialog->setObjectName(QStringLiteral("mx-site-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("mx-site-save"));
    // textChanged reports later edits only, so the first state of the button is set by hand: a new
    // place starts with Save disabled.
    dialog->actionButton()->setEnabled(!name->text().trimmed().isEmpty());
    QObject::connect(name, &QLineEdit::textChanged, dialog, [dialog](const QString& t) { dialog->actionButton()->setEnabled(!t.trimmed().isEmpty()); });
    if (site) {
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("mx-site-delete"));
        dialog->layout()->addWidget(remove);
        // The click can come after edit() has returned, so the handler keeps a copy of the name
        // and not the site reference.
        const QString siteName = site->name();
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, &repo, id, siteName] {
            askRemove(dialog, siteName, [dialog, &repo, id] {
                // Deleting sets a flag on the record through the same patch path as an edit.
                repo.patch(MxSite::recordType, id, FieldChanges().set(QStringLiteral("_deleted"), Json(true)));
                dialog->reject();
            });
        });
    }
}
