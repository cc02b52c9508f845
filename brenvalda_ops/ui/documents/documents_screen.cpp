/*
 * Shows the entry page of the documents tab and leads on from it. The build function reads the
 * bases and activities from the store and lays out one card for each base, with a row for each of
 * its activities. Rows and buttons push further pages, which receive the same services_. The
 * import action sits in the scaffold instead, outside the built content, so a rebuild does not
 * touch it.
 */
#include "ui/documents/documents_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "forms/document_rights.h"
#include "ui/documents/activity_days_screen.h"
#include "ui/documents/doc_editor.h"
#include "ui/documents/documents_parts.h"
#include "ui/documents/request_forms_screen.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sync_badge.h"
#include "util/dates.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Joins the two folder names for display: "north" and "line" give "north/line". Without a base the
// text starts with the slash, "/line".
QString documentsFolderOf(const std::optional<Base>& base, const Activity& activity)
{
    return (base ? base->folder() : QString()) + u'/' + activity.folder();
}

// The category is optional. An empty one equals none of the values compared here, so it falls
// through to the general icon, as does a category that has no icon of its own.
QString documentsActivityIcon(const Activity& activity)
{
    const std::optional<ActivityCategory> category = activity.category();
    if (category == ActivityCategory::hems) return QStringLiteral("medical_services");
    if (category == ActivityCategory::offshore) return QStringLiteral("directions_boat");
    if (category == ActivityCategory::line) return QStringLiteral("flight");
    return QStringLiteral("work");
}

} // namespace

DocumentsScreen::DocumentsScreen(PeopleServices services, QWidget* parent) : DocumentsPage(services, parent)
{
    setObjectName(QStringLiteral("documents-screen"));
    setUp(QStringLiteral("Docs"), [this](QWidget* parent) { return build(parent); });
    auto* open = new QToolButton(this);
    open->setObjectName(QStringLiteral("documents-import"));
    open->setIcon(materialIcon(QStringLiteral("file_open")));
    open->setToolTip(QStringLiteral("Open a PDF to correct it"));
    // choosePdf is read at the click, not here, so a chooser assigned after construction is the
    // one used.
    connect(open, &QToolButton::clicked, this, [this] { importPdf(this, *services_.repo, choosePdf); });
    scaffold_->addAction(open);
}

QWidget* DocumentsScreen::build(QWidget* parent)
{
    Repo& repo = *services_.repo;
    auto* page = new QWidget(parent);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    // The width is read while building, so resizing alone does not add or remove the badge; the
    // next build does. The sync service may be absent, and the badge needs it.
    if (width() < 760 && services_.sync) {
        auto* badge = new SyncBadge(*services_.sync, page);
        l->addWidget(badge, 0, Qt::AlignRight);
    }
    const QList<Base> bases = Lookups::bases(repo);
    // This return comes before the buttons below, so without bases neither the documentation
    // editor nor the request forms are offered.
    if (bases.isEmpty()) {
        l->addWidget(documentsHint(QStringLiteral("No bases yet.")));
        return page;
    }
    // Where every document's data comes from.
    if (DocumentRights::canOpenDocumentationEditor(repo.signedInPerson())) {
        auto* editor = new QPushButton(materialIcon(QStringLiteral("schema")), QStringLiteral("Documentation editor"), page);
        editor->setObjectName(QStringLiteral("documentation-editor"));
        editor->setProperty("filled", true);
        editor->setMinimumHeight(48);
        editor->setIconSize(QSize(24, 24));
        connect(editor, &QPushButton::clicked, this, [this] { pushPage(this, new DocumentationEditorScreen(services_)); });
        l->addWidget(editor);
    }
    auto* requests = new QPushButton(materialIcon(QStringLiteral("assignment")), QStringLiteral("Request forms"), page);
    requests->setObjectName(QStringLiteral("request-forms"));
    connect(requests, &QPushButton::clicked, this, [this] { pushPage(this, new RequestFormsScreen(services_)); });
    l->addWidget(requests, 0, Qt::AlignLeft);
    auto* heading = new QLabel(QStringLiteral("Compiled docs"), page);
    heading->setObjectName(QStringLiteral("documents-heading"));
    heading->setProperty("heading", true);
    l->addWidget(heading);
    for (const Base& base : bases) {
        // A base without activities still gets its card, with only the name on it.
        auto* card = new SectionCard(base.name(), {}, page);
        card->setObjectName(QStringLiteral("documents-base-") + base.id());
        for (const Activity& activity : Lookups::activities(repo, {.baseId = base.id()})) {
            auto* entry = new ListEntry(activity.name(),
                                        {.icon = documentsActivityIcon(activity), .subtitle = documentsFolderOf(base, activity)}, card);
            entry->setObjectName(QStringLiteral("documents-activity-") + activity.id());
            // Copied for the lambda, which runs long after the loop variable is gone. Only the id
            // is kept, so the next page looks the activity up itself.
            const QString id = activity.id();
            connect(entry, &ListEntry::tapped, this, [this, id] { pushPage(this, new ActivityDaysScreen(services_, id)); });
            card->addWidget(entry);
        }
        l->addWidget(card);
    }
    return page;
}
