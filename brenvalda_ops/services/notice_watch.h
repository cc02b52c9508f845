#pragma once

// Tells of each crew notice that reaches the store for the signed-in person: new to this device,
// published by someone else less than two minutes ago, in force today, meant for the person and
// not yet read by them. The notices in the store at the start are known already.

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class Repo;

class NoticeWatch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 recentMillis = 120'000;

    using Told = std::function<void(const QString& noticeId, const QString& title, const QString& text)>;
    NoticeWatch(Repo& repo, Told told, QObject* parent = nullptr);

private:
    void check();

    Repo& repo_;
    Told told_;
    QSet<QString> known_;
};
