/*
 * Offers one button that signs the listed documents and ticks their open checklist items after a
 * single question. signTickAllButton works out what is to be done when the button is built, and
 * runSignTickAll names exactly that in the question and passes it on to DutyActions.
 */
#include "ui/widgets/sign_tick_all.h"

#include "services/repo.h"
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
    // With no open items the message ends after the signatures. Otherwise a line such as "• Title
    // (2)" gives the number of fields for each checklist.
    if (const int open = all.openItems(); open != 0) {
        QStringList checkLines;
        for (const OpenChecks& c : all.checks) checkLines.append("• " + docTitle(c.context) + " (" + QString::number(c.fields.size()) + ")");
        message += "\n\nand tick the " + QString::number(open) + " open checklist item(s) of:\n\n" + checkLines.join(u'\n');
    }
    const bool yes = co_await confirm(page, QStringLiteral("Sign and tick all?"), message, QStringLiteral("Sign and tick"));
    // Read after the question, so the signature belongs to the user known at that moment; without
    // one nothing is signed.
    const std::optional<QString> me = repo.userId();
    if (!yes || !page || !me) co_return;
    DutyActions(repo, clock).signAndTick(all, *me);
}

} // namespace

QWidget* signTickAllButton(Repo& repo, DutyActions::Clock clock, const QList<DocTask>& tasks)
{
    const std::optional<DutyDocs::SignTickAll> all = DutyDocs::signTickAll(tasks);
    if (!all) return nullptr;
    auto* b = TodayParts::button(QStringLiteral("sign-tick-all"), QStringLiteral("done_all"), QStringLiteral("Sign and tick all"), {}, true);
    b->setMaximumWidth(170);
    // The lambda holds its own copy of the work, while repo is a reference and must outlive the
    // button. The button itself serves as the page, so its deletion during the question stops the
    // signing.
    QObject::connect(b, &QPushButton::clicked, b, [b, &repo, all = *all, clock] { runSignTickAll(b, repo, all, clock); });
    return b;
}
