/*
 * Turns stored values into text for the paycheck screens, reads typed numbers and asks before a
 * removal. Missing or unreadable input gives an empty result, not an error.
 */
#include "ui/paychecks/paychecks_parts.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "util/dates.h"
#include "model/number.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <cmath>

QString paychecksScreenTime(const std::optional<QString>& text)
{
    if (!text) return {};
    const QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!t.isValid()) return {};
    const QDateTime local = toLocal(t);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

QString paychecksScreenName(const Repo& repo, const std::optional<QString>& userId)
{
    const std::optional<Person> p = Lookups::person(repo, userId);
    return p ? p->fullName() : QString();
}

std::optional<Number> paycheckDayNumber(const QString& text)
{
    // A text that is no number stays apart from a typed zero.
    const std::optional<double> v = Numbers::parseReal(text);
    return v ? std::optional<Number>(Number(*v)) : std::nullopt;
}

QCoro::Task<> paycheckDayAskRemove(QWidget* page, QString what, QString detail, std::function<void()> then)
{
    // The page can be closed while the question is open; then the answer is dropped and then()
    // does not run.
    QPointer<QWidget> self(page);
    ConfirmDeleteOptions deleteOptions{.detail = detail};
    if (!co_await confirmDelete(page, what, std::move(deleteOptions)) || !self) co_return;
    then();
}

const QList<PayItem> payRatesItems{PayItem::service, PayItem::duty, PayItem::travel};

// Whole amounts lose their decimals, others get two: 45 gives "45", 45.5 gives "45.50".
QString payRatesPlain(double v) { return v == std::floor(v) ? QString::number(static_cast<qint64>(v)) : QString::number(v, 'f', 2); }
