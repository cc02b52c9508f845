/*
 * Lists safety reports, narrowed by the settings in its SmsPage: one category, all reports with a
 * search, or those not yet closed. listed() does the filtering and needs no page, so the list on
 * screen and the CSV export use the same rules. build() makes the body from the store and query_;
 * typing in the search changes query_ and schedules another build, which lists again.
 */
#include "ui/sms/occurrences_page.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/standard_keys.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

QList<Occurrence> OccurrencesPage::listed(const RecordLookup& store, const SmsPage& page, const QString& query)
{
    QList<Occurrence> out;
    const QString q = query.trimmed().toLower();
    for (const Occurrence& o : SmsLookups::occurrences(store, page.category)) {
        // Closed reports are left out when the page has neither a category nor allReports set; a
        // category page shows its closed ones too.
        if (!page.category && !page.allReports && o.status() == OccurrenceStatus::closed) continue;
        // A blank query keeps everything. Otherwise one of the texts must contain the whole query,
        // ignoring case: " Hard Land " becomes "hard land" and matches the title "Hard landing",
        // but not a report with "hard" in its title and "land" in its place.
        if (!q.isEmpty()) {
            const QStringList texts{o.title(),          o.description(), o.place(), SafetyEnums::label(o.category()), SmsParts::baseName(store, o),
                                    SmsParts::registration(store, o)};
            if (std::none_of(texts.begin(), texts.end(), [&q](const QString& t) { return t.toLower().contains(q); })) continue;
        }
        out.append(o);
    }
    return out;
}

OccurrencesPage::OccurrencesPage(Repo& repo, SmsPage page, QWidget* parent) : QWidget(parent), repo_(repo), page_(std::move(page))
{
    setObjectName(QStringLiteral("sms-reports-page"));
    // A category page adds " reports" to its title; for the others the title is used as it stands.
    const QString title = page_.category ? page_.title + QStringLiteral(" reports") : page_.title;
    auto* built = new BuiltPage(repo, title, [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(built);
}

QWidget* OccurrencesPage::build(BuiltPage* page)
{
    const bool manager = SmsParts::isManager(repo_);
    const QList<Occurrence> reports = listed(repo_, page_, query_);
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New report"), QStringLiteral("sms-add-report"),
                     [this] { newSafetyReport(this, repo_, page_.category); });
    else page->setFab(QString(), QString(), QString(), {});
    if (page_.exportable && manager) {
        auto* exportButton = new QToolButton;
        exportButton->setObjectName(QStringLiteral("sms-export"));
        exportButton->setIcon(materialIcon(QStringLiteral("download")));
        exportButton->setToolTip(QStringLiteral("Export as CSV"));
        // Listed again at the tap: the views of this build point into records a later change replaces.
        connect(exportButton, &QToolButton::clicked, this, [this] { exportSafetyReports(this, repo_, listed(repo_, page_, query_)); });
        page->setActions({exportButton});
    }
    auto* body = new PageBody(860, {12, 12, 12, 90});
    if (page_.allReports) {
        // Each build makes a new search field, so the typed text is kept in query_ and put back
        // here. It is set before textChanged is connected; restoring it therefore does not
        // schedule yet another build.
        auto* search = new QLineEdit(query_);
        search->setObjectName(QStringLiteral("sms-search"));
        search->setPlaceholderText(QStringLiteral("Search reports"));
        markSearchField(search);
        search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
        connect(search, &QLineEdit::textChanged, this, [this, page](const QString& text) {
            query_ = text;
            page->builder()->scheduleRebuild();
        });
        body->addWidget(search);
    }
    auto* heading = new GearHeading(QStringLiteral("Reports"), static_cast<int>(reports.size()), SmsColours::hint());
    heading->setObjectName(QStringLiteral("sms-reports-heading"));
    body->addWidget(heading);
    if (reports.isEmpty()) {
        auto* none = new GearRow(QStringLiteral("No reports"), {.subtitle = QStringLiteral("New reports show up here.")});
        none->setObjectName(QStringLiteral("sms-no-reports"));
        body->addWidget(none);
    }
    // The last argument is true when the page is not limited to one category, that is, when rows
    // of different kinds can stand side by side.
    for (const Occurrence& o : reports) body->addWidget(smsOccurrenceRow(repo_, o, !page_.category));
    return body;
}
