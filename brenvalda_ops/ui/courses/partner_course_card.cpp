/*
 * Builds a card for one person and one partner course, and carries out the two server calls behind
 * its buttons. The card reads the course, the person and the signed-in user from the repo, then
 * derives a status line and the buttons that fit that stage. Setting, authorizing and withdrawing
 * are patches to the person's record, while starting a course and viewing a certificate ask the
 * server for an address. Each address is checked against the server's own address before it is
 * opened. The hooks for opening pages and finding the client are looked up by store.
 */
#include "ui/courses/partner_course_card.h"

#include "model/lookups.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/session.h"
#include "skills/skill_rights.h"
#include "ui/base/building_page.h"
#include "ui/courses/courses_parts.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/server_call.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/repo_builder.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace PartnerLinks {

namespace {
// Hooks looked up through StoreState for a given store. An empty page function is a valid state
// that openPartnerCourse tests for, whereas client has a working default that gives null when the
// widget has no AppServices.
struct PartnerHooks {
    OpenPage page;
    Client client = [](QWidget* context) -> std::shared_ptr<ApiClient> {
        AppServices* services = AppScope::of(context);
        return services ? services->session().client() : nullptr;
    };
};
} // namespace

// Returns a reference, so assigning to the result replaces the hook for later calls with that
// store.
OpenPage& page(const Repo& store) { return StoreState::of<PartnerHooks>(store).page; }
Client& client(const Repo& store) { return StoreState::of<PartnerHooks>(store).client; }

// Accepts https whatever the server uses, and http only when the server itself is on http. Strict
// parsing turns malformed text into nullopt instead of a repaired address.
std::optional<QUrl> launchUrl(const QString& text, const QUrl& server)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != server.scheme().toLower()) return std::nullopt;
    // The check above also lets through the server's own scheme, so this one limits the result to
    // web schemes whatever the server address is.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return std::nullopt;
    return url;
}

std::optional<QUrl> certificateUrl(const QString& path, const QUrl& server)
{
    // A text beginning with "//" would name another host when resolved, so one leading slash alone
    // is not enough of a test.
    if (!path.startsWith(u'/') || path.startsWith(QLatin1String("//")) || path.contains(u'\\')) return std::nullopt;
    const QUrl resolved = server.resolved(QUrl(path, QUrl::StrictMode));
    // Scheme, host and port must all match after resolving: the same host on another port is
    // refused.
    if (!resolved.isValid() || resolved.host() != server.host() || resolved.port() != server.port() ||
        resolved.scheme() != server.scheme())
        return std::nullopt;
    return resolved;
}

} // namespace PartnerLinks

namespace {

void partnerNotConnected(QWidget* context)
{
    showMessage(context, QStringLiteral("Not connected to the server"), {.duration = std::chrono::milliseconds(4000)});
}

QLabel* partnerMuted(const QString& text, const QString& key = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

// A certificate is offered only when it is valid and carries a code.
bool partnerCertificateShown(const std::optional<JsonObject>& cert)
{
    if (!cert) return false;
    // Only an explicit boolean false makes the certificate invalid; a missing or non-boolean
    // "valid" leaves the decision to the code.
    const bool invalid = cert->if_contains("valid") && cert->at("valid").is_bool() && !cert->at("valid").as_bool();
    QString code;
    if (cert->if_contains("code")) {
        const Json& c = cert->at("code");
        // A code that jsonText cannot read is serialized, so a number such as 42 still counts as a
        // code, while null becomes empty and hides the certificate.
        code = jsonText(c).value_or(c.is_null() ? QString() : toQString(JsonText::serializeStd(c)));
    }
    return !invalid && !code.trimmed().isEmpty();
}

// Where the person stands with the course: set, authorized, completed, or not set.
QString partnerCourseStatus(const std::optional<CourseTask>& task, const std::optional<QString>& auth, const QString& partner,
                            const QString& name, bool manager, bool self)
{
    const bool completed = task && task->done;
    // Tested before completion, so a task without authorization always reads as waiting. The later
    // branches depend on this order: they can dereference auth because a task that reaches them
    // has one.
    if (task && !auth)
        return QStringLiteral("Set ") + formDate(task->assigned) + QStringLiteral(". Waiting for authorization: nothing has been sent to ") + partner +
               QStringLiteral(" yet.");
    if (task && completed) return QStringLiteral("Completed ") + formDate(*task->done) + u'.';
    if (task)
        return QStringLiteral("Authorized ") + formDate(*auth) + u'.' + u' ' + partner + QStringLiteral(" has been told") +
               (self ? QString() : QStringLiteral(" about ") + name) + u'.';
    if (manager) return self ? QStringLiteral("Not set for you yet.") : QStringLiteral("Not set for ") + name + QStringLiteral(" yet.");
    return QStringLiteral("This course has not been set for you.");
}

} // namespace

// The strings are taken by value because the coroutine outlives the click that started it. The
// widget may be destroyed during the request, hence the QPointer, which is tested before anything
// is shown.
QCoro::Task<> openPartnerCourse(QWidget* context, Repo& repo, QString courseId, QString title)
{
    QPointer<QWidget> page(context);
    const std::shared_ptr<ApiClient> client = PartnerLinks::client(repo)(context);
    if (!client) {
        partnerNotConnected(context);
        co_return;
    }
    JsonObject body;
    body["courseId"] = toJsonString(courseId);
    const CallResult<JsonObject> answer = co_await tryCall(client->postJson(QStringLiteral("/api/partner/launch"), body));
    if (!page) co_return;
    if (!answer) co_return showMessage(page, answer.error(), {.error = true});
    const QString text = answer->if_contains("url") ? jsonText(answer->at("url")).value_or(QString()) : QString();
    const std::optional<QUrl> url = PartnerLinks::launchUrl(text, QUrl(client->baseUrl()));
    if (!url) co_return;
    // A set hook takes over the opening entirely; otherwise showBuilding gets the same address and
    // title.
    if (const PartnerLinks::OpenPage& open = PartnerLinks::page(repo)) open(page, *url, title);
    else showBuilding(page, repo, *url, title);
}

QCoro::Task<> openPartnerCertificate(QWidget* context, Repo& repo, QString courseId, QString personId)
{
    QPointer<QWidget> page(context);
    const std::shared_ptr<ApiClient> client = PartnerLinks::client(repo)(context);
    if (!client) {
        partnerNotConnected(context);
        co_return;
    }
    JsonObject body;
    body["courseId"] = toJsonString(courseId);
    body["personId"] = toJsonString(personId);
    const CallResult<JsonObject> answer = co_await tryCall(client->postJson(QStringLiteral("/api/partner/certificate-link"), body));
    if (!answer) {
        if (page) showMessage(page, answer.error(), {.error = true});
        co_return;
    }
    const QString path = answer->if_contains("path") ? jsonText(answer->at("path")).value_or(QString()) : QString();
    const std::optional<QUrl> url = PartnerLinks::certificateUrl(path, QUrl(client->baseUrl()));
    if (!url) {
        if (page) showMessage(page, QStringLiteral("The server gave no usable certificate address"), {.error = true});
        co_return;
    }
    // Opening goes through the repo and not the widget, so it still happens when the card has
    // closed meanwhile; only the messages need a live page.
    LinkOpener::open(repo, *url);
}

PartnerCourseCard::PartnerCourseCard(Repo& repo, QString personId, SkillNode node, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), node_(std::move(node))
{
    setObjectName(QStringLiteral("partner-card"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The builder gets a callback instead of a finished widget, so each run of build() works from
    // the repo's current state.
    l->addWidget(new RepoBuilder(repo, [this] { return build(); }));
}

QWidget* PartnerCourseCard::build()
{
    const CourseBlueprint blueprint = CourseBlueprints::courseBlueprint(repo_, node_.id);
    const QString partner = blueprint.partner.trimmed();
    const std::optional<Person> person = Lookups::person(repo_, personId_);
    const SyncRecord* me = repo_.me();
    const bool manager = SkillRights::canAssignCourses(repo_.signedInPerson());
    const bool self = me && me->id == personId_;
    // The callback must return a widget, so a zero-height one stands in when the course has no
    // partner, the person is unknown, or the viewer is neither a manager nor that person.
    if (partner.isEmpty() || !person || (!manager && !self)) {
        auto* none = new QWidget;
        none->setFixedHeight(0);
        return none;
    }
    const QString courseId = node_.id;
    std::optional<CourseTask> task;
    // There is no break, so the last entry wins if the course occurs twice.
    for (const CourseTask& t : CourseTasksOfPerson::courseTasks(*person))
        if (t.courseId == courseId) task = t;
    const std::optional<QString> auth = CourseTasksOfPerson::courseAuthorized(*person, courseId);
    const bool completed = task && task->done;
    const std::optional<JsonObject> cert = CourseTasksOfPerson::courseCertificate(*person, courseId);
    const bool certShown = partnerCertificateShown(cert);
    const QString name = person->fullName();
    const QString status = partnerCourseStatus(task, auth, partner, name, manager, self);

    auto* card = CoursesParts::frame(QStringLiteral("partner-course"));
    auto* l = new QVBoxLayout(card);
    auto* title = new QLabel(QStringLiteral("Course with ") + partner);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(title);
    l->addWidget(partnerMuted(status, QStringLiteral("partner-status")));
    auto* buttons = new QWidget;
    auto* bl = new FlowLayout(buttons, 8, 8);
    const QString today = skillsToday(repo_);
    // Captures by reference because it runs only within build(). The click handlers run later,
    // when these locals are gone, so they copy what they need.
    const auto button = [&](const QString& icon, const QString& text, const QString& key, bool filled, std::function<void()> act) {
        auto* b = new QPushButton(materialIcon(icon), text);
        b->setObjectName(key);
        if (filled) b->setProperty("filled", true);
        connect(b, &QPushButton::clicked, this, std::move(act));
        bl->addWidget(b);
    };
    const QString pid = personId_;
    if (manager && !task)
        button(QStringLiteral("assignment_ind"), QStringLiteral("Set course"), QStringLiteral("set-course"), true, [this, pid, courseId, today, partner, self, name] {
            // The key is derived from the course id, so the patch names just this course's entry
            // on the person.
            repo_.patch(Person::recordType, pid, {{CourseTask::key(courseId), Json(CourseTask::assignJson(today, std::nullopt))}});
            showMessage(this, QStringLiteral("Set. Authorize it to send ") + (self ? QStringLiteral("it") : name) + QStringLiteral(" to ") + partner + u'.');
        });
    if (manager && task && !auth)
        button(QStringLiteral("verified"), QStringLiteral("Authorize course"), QStringLiteral("authorize-course"), true, [this, pid, courseId, today, partner] {
            repo_.patch(Person::recordType, pid, {{CourseTask::authKey(courseId), toJson(today)}});
            showMessage(this, QStringLiteral("Authorized: ") + partner + QStringLiteral(" is told."));
        });
    // Writes null under the authorization key only; the task has its own key and stays set, so the
    // next build offers "Authorize course" again.
    if (manager && auth && !completed)
        button(QStringLiteral("block"), QStringLiteral("Withdraw authorization"), QStringLiteral("withdraw-course"), false,
               [this, pid, courseId] { repo_.patch(Person::recordType, pid, {{CourseTask::authKey(courseId), Json()}}); });
    const QString courseName = node_.name;
    // The returned task is dropped, yet the call runs on, since QCoro tasks start at once and are
    // not cancelled with their handle.
    if (self && auth && !completed)
        button(QStringLiteral("play_arrow"), QStringLiteral("Start course"), QStringLiteral("start-course"), true,
               [this, courseId, courseName] { openPartnerCourse(this, repo_, courseId, courseName); });
    // Shares its object name with "Start course"; the two conditions exclude each other, so one
    // card never holds both.
    if (self && auth && completed)
        button(QStringLiteral("replay"), QStringLiteral("Open again"), QStringLiteral("start-course"), false,
               [this, courseId, courseName] { openPartnerCourse(this, repo_, courseId, courseName); });
    // Depends on the certificate alone, so a manager sees it too, and pid makes the request about
    // the card's person, not the viewer.
    if (certShown)
        button(QStringLiteral("emoji_events"), QStringLiteral("View certificate"), QStringLiteral("view-certificate"), false,
               [this, courseId, pid] { openPartnerCertificate(this, repo_, courseId, pid); });
    l->addWidget(buttons);
    return card;
}
