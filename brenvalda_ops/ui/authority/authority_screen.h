#pragma once

// Requests to the aviation authority: the list with the cycle strip and the status filter, the
// people due to renew something, starting a request from a template, the badge of the section;
// and the status colours the request page shares.

#include "personnel/authority.h"

#include <QColor>
#include <QCoroTask>
#include <QMap>
#include <QWidget>

#include <optional>

class BuiltPage;
class Person;
class Repo;
struct AuthorityScreenRow;

// Draft outline, ready orange, sent blue, received green.
QColor statusColor(AuthorityStatus status);

namespace AuthorityScreens {

// The section's badge: my open requests I have not confirmed, and for people managers every
// request ready to send.
int authorityAttention(const Repo& repo, const std::optional<Person>& person);

// Asks for a template and a subject, creates the draft and opens it.
QCoro::Task<> newRequest(QWidget* context, Repo& repo);

// A new draft request of the template about the subject, then its page.
QString start(QWidget* context, Repo& repo, const QString& templateId, const QString& subjectId);

} // namespace AuthorityScreens

class AuthorityScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthorityScreen(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    void setPageActions(BuiltPage* page, bool manage);
    QWidget* dueCard(const QList<AuthorityScreenRow>& rows);
    QWidget* filterChips(BuiltPage* page, int total, const QMap<AuthorityStatus, int>& counts);
    Repo& repo_;
    std::optional<AuthorityStatus> filter_;
};
