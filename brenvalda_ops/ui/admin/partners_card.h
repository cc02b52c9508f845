#pragma once

// The training partners on the server: list, add and edit (keys and addresses), stop and start,
// remove, new client secret, read the catalogue, copy the set-up sheet. Secrets are shown once
// in a dialog and kept nowhere on the device.

#include "services/api_client.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class PartnersCard : public QWidget {
    Q_OBJECT
public:
    explicit PartnersCard(std::shared_ptr<ApiClient> client, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> add();
    QCoro::Task<> edit(JsonObject partner);
    QCoro::Task<> rotate(JsonObject partner);
    QCoro::Task<> sync(QString id);
    QCoro::Task<> copySheet(QString id, std::optional<QString> secret);
    QCoro::Task<> setActive(QString id, bool active);
    QCoro::Task<> remove(JsonObject partner);

    // The catalogue read line of "lastSync".
    static QString syncText(const Json* lastSync);
    // The addresses typed one per line or comma separated, trimmed, empty ones dropped.
    static JsonArray lines(const QString& text);

Q_SIGNALS:
    void loaded();
    void said(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* partnerRow(const JsonObject& p);
    QWidget* partnerDetails(const JsonObject& p);
    QWidget* partnerButtons(const JsonObject& p, bool active);
    void say(const QString& text);
    struct Form;
    // The form's result, none when cancelled.
    QCoro::Task<std::optional<JsonObject>> form(QString title, std::optional<JsonObject> partner);
    Form formFields(QWidget* box, const std::optional<JsonObject>& partner);
    QCoro::Task<> showSecrets(QString title, QList<std::pair<QString, QString>> entries, QString id, QString secret);

    std::shared_ptr<ApiClient> client_;
    std::optional<JsonObject> answer_;
    std::optional<QString> error_;
    QSet<QString> open_;
    bool started_ = false;
    QWidget* content_ = nullptr;
};
