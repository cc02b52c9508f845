#pragma once

// The tone the signed-in person's devices ring for a crew alarm and for a stealth alarm; people
// managers may replace a tone for the whole company with a sound file or put it back.

#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class Session;
class Repo;
class RepoBuilder;

struct AlarmToneOptions {
    // Plays a tone for a while; stops it (empty id). Silent when empty.
    std::function<void(const QString& toneId)> preview = {};
    std::function<std::optional<QString>(QWidget*, const QString& title)> pickFile = {};
};

class AlarmToneSection : public QWidget {
    Q_OBJECT
public:
    AlarmToneSection(Repo& repo, Session* session, AlarmToneOptions options = {}, QWidget* parent = nullptr);
    ~AlarmToneSection() override;

    const std::optional<QString>& previewing() const { return previewing_; }
    void listen(const QString& toneId);
    QCoro::Task<> load();

private:
    QWidget* build();
    QString nameOf(const QString& id) const;
    bool customOf(const QString& id) const;
    QCoro::Task<> replace(QString toneId);
    QCoro::Task<> reset(QString toneId);

    Repo& repo_;
    Session* session_;
    AlarmToneOptions options_;
    std::optional<JsonArray> tones_;
    std::optional<QString> previewing_;
    RepoBuilder* builder_;
};
