#pragma once

// The signed-in person's own page: photo, name, roles and home base, the entries that open the
// sub-pages about that person (personal data, contacts, signature, logbook, duty time,
// preferences, alarm tone, calendar, app settings) and sign-out.

#include <QDateTime>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AppServices;
class Base;
class Person;
class Repo;
class RepoBuilder;

struct ProfileOptions {
    std::function<QDateTime()> now = {};
    // Opens an address in another program; QDesktopServices when empty.
    std::function<bool(const QUrl&)> openUrl = {};
};

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    ProfileScreen(Repo& repo, AppServices* services, ProfileOptions options = {}, QWidget* parent = nullptr);

    // Pushes the sub-page of an entry by its title ("Personal data", "Calendar", ...).
    void openEntry(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build();
    QWidget* buildHeader(const Person& me, const std::optional<Base>& home);
    QWidget* buildSignOut();
    AppServices* services() const;
    // The "App settings" entry follows the synchronisation's status line.
    void watchSync();

    Repo& repo_;
    AppServices* services_;
    ProfileOptions options_;
    RepoBuilder* builder_;
    bool syncWatched_ = false;
};

// A page with the title and the section in a body at most 720 pixels wide.
QWidget* makeProfileSubPage(const QString& title, QWidget* section);
