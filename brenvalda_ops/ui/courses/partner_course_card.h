#pragma once

// Courses given by a partner training firm on its own platform: the card that sets, authorises
// and starts the course for a person, and the launch and certificate calls through the company
// server.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class ApiClient;
class Repo;

namespace PartnerLinks {
// Opens a launch address with a title; unset, the program's page where it can, else the browser.
using OpenPage = std::function<void(QWidget* context, const QUrl&, const QString& title)>;
OpenPage& page(const Repo& store);
// The server client of the widget's window; tests replace it.
using Client = std::function<std::shared_ptr<ApiClient>(QWidget* context)>;
Client& client(const Repo& store);
// The launch address when it is https (or the server's own scheme) with a host.
std::optional<QUrl> launchUrl(const QString& text, const QUrl& server);
// The certificate address: a path starting with exactly one "/", on the server's own host.
std::optional<QUrl> certificateUrl(const QString& path, const QUrl& server);
} // namespace PartnerLinks

QCoro::Task<> openPartnerCourse(QWidget* context, Repo& repo, QString courseId, QString title);
QCoro::Task<> openPartnerCertificate(QWidget* context, Repo& repo, QString courseId, QString personId);

class PartnerCourseCard : public QWidget {
    Q_OBJECT
public:
    PartnerCourseCard(Repo& repo, QString personId, SkillNode node, QWidget* parent = nullptr);

private:
    QWidget* build();
    Repo& repo_;
    QString personId_;
    SkillNode node_;
};
