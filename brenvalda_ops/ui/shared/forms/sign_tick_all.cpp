#include "ui/shared/forms/sign_tick_all.h"

#include "services/repo.h"
#include "ui/shared/forms/form_signing.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/row_parts.h"

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>

namespace {

QCoro::Task<> runSignTickAll(QPointer<QWidget> page, Repo& repo, DutyDocs::SignTickAll all, DutyActions::Clock clock)
{
    QStringList signLines;
    for (const DocTask& t : all.toSign) signLines.append("• " + docTitle(t.context));
    QString message = "You confirm with your signature:\n\n" + signLines.join(u'\n');
    if (const int open = all.openItems(); open != 0) {
        QStringList checkLines;
        for (const OpenChecks& c : all.checks) checkLines.append("• " + docTitle(c.context) + " (" + QString::number(c.fields.size()) + ")");
        message += "\n\nand tick the " + QString::number(open) + " open checklist item(s) of:\n\n" + checkLines.join(u'\n');
    }
    const bool yes = co_await confirm(page, QStringLiteral("Sign and tick all?"), message, QStringLiteral("Sign and tick"));
    if (!yes || !page) co_return;
    DutyActions(repo, clock).tickOpen(all.checks);
    // Each signature goes through the signing operation, which makes sure the person has one
    // (or draws it) and refuses shared logins; a refusal or a cancelled pad ends the run.
    for (const DocTask& t : all.toSign) {
        if (!page) co_return;
        if (!co_await signSlots(page, repo, t.context, t.pending)) co_return;
    }
}

} // namespace

QWidget* signTickAllButton(Repo& repo, DutyActions::Clock clock, const QList<DocTask>& tasks)
{
    const std::optional<DutyDocs::SignTickAll> all = DutyDocs::signTickAll(tasks);
    if (!all) return nullptr;
    auto* b = TodayParts::button(QStringLiteral("sign-tick-all"), QStringLiteral("done_all"), QStringLiteral("Sign and tick all"), {}, true);
    b->setMaximumWidth(170);
    QObject::connect(b, &QPushButton::clicked, b, [b, &repo, all = *all, clock] {
        // The window, not the button: the ticks and each signature rebuild the card that holds it.
        runSignTickAll(b->window(), repo, all, clock);
    });
    return b;
}
