#pragma once

// The company server's own settings, edited from the app: the whole document the server holds,
// grouped by topic, the access keys in a grid of tiles, a save that sends the whole edited
// document back, the Gmail presets and a test e-mail. Secret values are never shown: the server
// answers them empty and says only whether it holds one; an empty secret keeps the stored one.

#include "services/api_client.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>

class QVBoxLayout;

class ServerSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit ServerSettingsCard(std::shared_ptr<ApiClient> client, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> sendTest();
    QCoro::Task<> editKey(QString path);
    void useGmail(bool ssl);
    bool isBusy() const { return busy_; }
    // The typed text of a path's field, none while the path has no field.
    std::optional<QString> fieldText(const QString& path) const;

    // The label of a setting by the last part of its path; the key itself when it has none.
    static QString label(const QString& key);
    // The value at a dotted path, walking down objects; null when a step is missing.
    static const Json* valueAt(const JsonObject& document, const QString& path);
    // A value as a field shows it: a list's items joined with ", ", null as empty text.
    static QString textForm(const Json& value);
    // The document to send: the keys of the received one in its order, each value of its own
    // kind taken from the typed texts and the switched values by path.
    static JsonObject collect(const JsonObject& document, const QHash<QString, QString>& texts,
                              const QHash<QString, bool>& switches, const QString& prefix = {});
    // The paths of the settings that no topic names, in the document's order.
    static QStringList otherPaths(const JsonObject& document);

Q_SIGNALS:
    void loaded();
    void said(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void take(const JsonObject& answer);
    void rebuild();
    QWidget* keyGrid();
    QWidget* topic(const QString& title, const QString& description, const QString& icon, const QStringList& paths);
    void addFields(QVBoxLayout* into, const QString& key, const Json& value, const QString& path, int depth);
    QWidget* mailTools();
    void say(const QString& text, bool error = false);
    QString& controller(const QString& path);
    QCoro::Task<bool> saveDocument(bool announce);

    std::shared_ptr<ApiClient> client_;
    std::optional<JsonObject> document_;
    QSet<QString> secrets_;
    QSet<QString> secretsSet_;
    QSet<QString> restart_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool started_ = false;
    QHash<QString, QString> texts_;
    QHash<QString, bool> switches_;
    QWidget* content_ = nullptr;
};
