/*
 * Lists one person's paycheck months, each with its status and a line on the review. The list is
 * read inside the page's builder, so a rebuild reads it afresh and shows the months in the order
 * the lookup gives. A tap opens the PDF of an accepted month and the month itself for the other
 * statuses.
 */
#include "ui/paychecks/paycheck_folder_screen.h"

#include "personnel/paycheck.h"
#include "services/repo.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/paychecks/paycheck_screen.h"
#include "ui/paychecks/paycheck_status_chip.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QVBoxLayout>

PaycheckFolderScreen::PaycheckFolderScreen(Repo& repo, const QString& userId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paycheck-folder-screen"));
    // The page starts with an empty title because the builder sets it, with the name looked up on
    // each build.
    auto* page = new BuiltPage(repo, QString(), [this, &repo, userId](BuiltPage* p) -> QWidget* {
        p->scaffold()->setTitle(QStringLiteral("Paychecks · ") + paychecksScreenName(repo, userId));
        const QList<Paycheck> months = PaycheckLookups::paychecks(repo, {.userId = userId});
        if (months.isEmpty())
            return new EmptyHint(QStringLiteral("folder_open"),
                                 QStringLiteral("No paychecks yet. Fill in your month in the Paychecks tab and sign and send it."));
        auto* body = new PageBody(720);
        // With nobody signed in the user id is empty and equals no id, so own is false.
        const bool own = repo.userId() == userId;
        for (const Paycheck& p : months) {
            const PaycheckStatus status = p.status();
            QStringList sub;
            if (status == PaycheckStatus::denied && !p.reviewNote().isEmpty()) sub << QStringLiteral("Reason: ") + p.reviewNote();
            if (status == PaycheckStatus::accepted && p.record().has("reviewedBy"))
                sub << QStringLiteral("by ") + paychecksScreenName(repo, p.record().str("reviewedBy")) + u' ' +
                           paychecksScreenTime(p.record().str("reviewedAt"));
            // A denied month of one's own with a note reads "Reason: ... · Tap to correct it"; a
            // reviewer sees the reason alone.
            if (status == PaycheckStatus::denied && own) sub << QStringLiteral("Tap to correct it");
            auto* entry = new ListEntry(Paycheck::monthLabel(p.month()),
                                        {.icon = status == PaycheckStatus::accepted ? QStringLiteral("picture_as_pdf") : QStringLiteral("description"),
                                         .subtitle = sub.join(QStringLiteral(" · ")),
                                         .trailing = new PaycheckStatusChip(status)});
            entry->setObjectName(QStringLiteral("paycheck-folder-") + p.month());
            // Copied out of p because the list of months is gone by the time a tap runs.
            const QString id = p.id();
            const QString month = p.month();
            connect(entry, &TapArea::tapped, this, [this, &repo, userId, id, month, status] {
                if (status == PaycheckStatus::accepted) PaycheckActions::openPdf(this, repo, id);
                else pushPage(this, new PaycheckScreen(repo, userId, month));
            });
            // For an accepted month this is the way from here to the month itself, since the tap
            // goes to its PDF.
            connect(entry, &TapArea::longPressed, this, [this, &repo, userId, month] { pushPage(this, new PaycheckScreen(repo, userId, month)); });
            body->addWidget(entry);
        }
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}
