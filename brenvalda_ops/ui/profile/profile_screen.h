#pragma once

// The signed-in person's own page: photo, name, roles and home base, the entries that open the
// sub-pages about that person (personal data, contacts, signature, logbook, duty time,
// preferences, alarm tone, calendar, app settings) and sign-out.

#include "model/person.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDialog>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AppServices;
class Base;
class QLabel;
class Session;
class Repo;
class RepoBuilder;
class SectionCard;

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

// The signed-in person's personal data and private details, saving as they are typed.
class PersonalSection : public QWidget {
    Q_OBJECT
public:
    explicit PersonalSection(Repo& repo, QWidget* parent = nullptr);
    // With the identity and health card sections, which keep the cards on the server.
    PersonalSection(Repo& repo, Session* session, QWidget* parent = nullptr);
};

using PersonSave = std::function<void(const QString& key, const Json& value)>;

// Home address, birth data, nationality, tax code and emergency contact of any person, saved
// through the function given; whoever shows it decides who may.
SectionCard* makePrivateDetailsCard(const Person& person, PersonSave save, const QString& note = {});
QWidget* makeGenderField(const Person& person, PersonSave save);

// The label of a private-detail field.
QString privateDetailLabel(const QString& key);

// The tax code of a person: the stored code, else the one computed from the person's data, with
// the automatic look while it follows the computed code or the signed-in person's health card.
class TaxCodeField : public QWidget {
    Q_OBJECT
public:
    TaxCodeField(const Person& person, PersonSave save, QWidget* parent = nullptr);
    // The code read from the signed-in person's health card ("" when none).
    void setCardCode(const QString& code);
    class AutoField* field() const { return field_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    SyncRecord record_;
    PersonSave save_;
    QString card_;
    QString identity_;
    bool watching_ = false;
    class AutoField* field_ = nullptr;
};

// The contacts of the signed-in person.
class ContactsSection : public QWidget {
    Q_OBJECT
public:
    explicit ContactsSection(Repo& repo, QWidget* parent = nullptr);
};

// Sync status, servers, display mode, password, version.
class AppSection : public QWidget {
    Q_OBJECT
public:
    explicit AppSection(AppServices& services, QWidget* parent = nullptr);
};

// Why a typed server address is not added (empty when it may be): an address without TLS
// (other than this computer), or, once its information is known, a server of another data set.
QString serverAddRefusal(const QString& normalized, const std::optional<QString>& theirs, const std::optional<QString>& ours);

// The server addresses this installation tries in turn, and the adding of another: what the
// "Servers" entry of the app settings shows.
class ServersDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServersDialog(Session& session, QWidget* parent = nullptr);
    // The addresses listed, in order.
    const QStringList& rows() const { return rows_; }

private:
    void redraw();
    void showStatus(const QString& text);
    QCoro::Task<> testAndAdd();

    Session& session_;
    class QVBoxLayout* list_ = nullptr;
    class QLineEdit* input_ = nullptr;
    QLabel* status_ = nullptr;
    QStringList rows_;
};

// The address of the person's roster feed, from the server.
class CalendarSection : public QWidget {
    Q_OBJECT
public:
    CalendarSection(Session* session, std::function<bool(const QUrl&)> openUrl = {}, QWidget* parent = nullptr);

    // The buttons are there once the server answered.
    bool hasLink() const { return !url_.isNull(); }
    const QString& url() const { return url_; }
    const QString& webcal() const { return webcal_; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load(Session* session);
    void showAnswer(const JsonObject& answer);
    void showError();

    std::function<bool(const QUrl&)> openUrl_;
    class QVBoxLayout* content_;
    QString url_;
    QString webcal_;
};

// The feed address starts with a private-network or loopback host.
bool isPrivateNetworkUrl(const QString& url);
// The Google Calendar page that adds a calendar by address.
QUrl googleCalendarAddUrl(const QString& webcal);
