#pragma once

// While the signed-in person has an unread mission of the operation centre, a full-window
// alert lies over the pages with the mission's card and one button, "Read". It follows the
// store: a read mark from another device, a closed mission or signing out takes it away.

#include <QObject>
#include <QPointer>
#include <QWidget>

class Repo;
class RepoBuilder;

class MissionAlert : public QWidget {
    Q_OBJECT
public:
    MissionAlert(Repo& repo, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* build();
    void read();

    Repo& repo_;
    RepoBuilder* builder_;
};

class MissionAlertHost : public QObject {
    Q_OBJECT
public:
    // frame: the shell's frame; the alert covers its window.
    MissionAlertHost(Repo& repo, QWidget* frame);
    ~MissionAlertHost() override;

    MissionAlert* alert() const { return alert_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    Repo& repo_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> window_;
    QPointer<MissionAlert> alert_;
};
