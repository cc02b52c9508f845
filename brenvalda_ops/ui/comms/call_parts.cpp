/*
 * Looks up names for the call screens and runs call operations to their end, showing the message
 * of one that fails.
 */
#include "ui/comms/call_parts.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/widgets/message_bar.h"

#include <QPointer>
#include <QWidget>

QString CallParts::name(const Repo& repo, const QString& userId, const QString& none)
{
    const std::optional<Person> person = Lookups::person(repo, userId);
    return person ? person->fullName() : none;
}

void CallParts::run(QWidget* context, QCoro::Task<std::optional<QString>> task)
{
    QPointer<QWidget> guard(context);
    // The task is moved into a parameter, which the coroutine keeps; a capture would be gone with
    // the temporary lambda.
    [](QPointer<QWidget> page, QCoro::Task<std::optional<QString>> running) -> QCoro::Task<> {
        const std::optional<QString> failure = co_await std::move(running);
        if (failure && page) showMessage(page, *failure, {.error = true});
    }(guard, std::move(task));
}
