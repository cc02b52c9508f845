#pragma once

#include "services/api_client.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

// The servers of the group as the server in use sees them, and the pairing of a new one.
class ServerGroupCard : public QWidget {
    Q_OBJECT
public:
    explicit ServerGroupCard(std::shared_ptr<ApiClient> client, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> addServer();
    // "05.03. 14:07" in local time; the text as received when it is no date and time.
    static QString lastSeenText(const QString& text);

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<ApiClient> client_;
    std::optional<JsonObject> answer_;
    std::optional<QString> error_;
    bool started_ = false;
    QWidget* content_ = nullptr;
};
