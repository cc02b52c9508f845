#pragma once

// The page on which the company edits what its public passenger website shows: texts,
// contacts, optional pages and photos, the landing site of each line stop and the leg times.
// It writes only the "website" field of the shared settings record.

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QGridLayout;
class QLineEdit;
class QUrl;
class QVBoxLayout;
class Repo;

struct WebsiteText {
    QString section;
    QString key;
    QString label;
    QString defaultText;
};

struct WebsiteScreenOptions {
    // The sign-in state's server address; by default the one of the window's services.
    std::function<std::optional<QString>()> serverAddress;
    // Opens an address in the default browser; false when nothing could open it.
    std::function<bool(const QUrl&)> openUrl;
};

class WebsiteScreen : public QWidget {
    Q_OBJECT
public:
    explicit WebsiteScreen(Repo& repo, WebsiteScreenOptions options = {}, QWidget* parent = nullptr);

    // The website's texts in their order, with the text the website shows while one is empty.
    static const QList<WebsiteText>& texts();
    // The contacts shown while none is stored.
    static QList<std::pair<QString, QString>> defaultContacts();
    // The booking pages: the server address with its path replaced by "/book/".
    static QUrl bookingUrl(const QString& serverAddress);

    bool save();
    // The text of a website text's field as typed.
    QString textOf(const QString& key) const;
    QCoro::Task<> pickPhoto(QString key);
    void openWebsite();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool mayEdit() const;
    void refresh();
    void load();
    void buildPage();
    void placeBoxes();
    QWidget* textsBox();
    QWidget* contactsBox();
    QWidget* photosBox();
    QWidget* routeBox();
    void rebuildContacts();
    void rebuildPhotos();
    void rebuildStop(const QString& key);
    void addContactRow(const QString& label, const QString& value);

    Repo& repo_;
    WebsiteScreenOptions options_;
    QVBoxLayout* outer_;
    QWidget* content_ = nullptr;
    QWidget* hint_ = nullptr;
    QGridLayout* grid_ = nullptr;
    // The two columns of a wide window, each stacking its boxes at its own height.
    QVBoxLayout* left_ = nullptr;
    QVBoxLayout* right_ = nullptr;
    QList<QWidget*> boxes_;
    int columns_ = 0;

    // What the page edits, filled once.
    bool loaded_ = false;
    // A line field, or a text box for the texts whose default has several lines.
    QMap<QString, QWidget*> textFields_;
    QList<QString> legOrder_;
    QMap<QString, QLineEdit*> legFields_;
    QMap<QString, std::pair<QString, QString>> legStops_;
    QLineEdit* groundField_ = nullptr;
    QList<std::pair<QLineEdit*, QLineEdit*>> contactRows_;
    QMap<QString, bool> pages_;
    QMap<QString, std::optional<QString>> photos_;
    QList<std::pair<QString, QString>> stopOptions_;
    QMap<QString, std::optional<QString>> stopSites_;

    QVBoxLayout* contactsList_ = nullptr;
    QVBoxLayout* photoRows_ = nullptr;
    QMap<QString, QPointer<QWidget>> stopRows_;
};
