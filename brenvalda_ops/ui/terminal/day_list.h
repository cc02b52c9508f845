#pragma once

// The boarding list of a day: every leg of every line flight of the day as the paper list shows
// it, with the passengers the booking service holds for each flight.

#include "line/terminal_desk.h"
#include "services/life_guard.h"

#include <QDate>
#include <QHash>
#include <QWidget>

#include <memory>

class QVBoxLayout;
class Repo;
class Session;
class TerminalDayList : public QWidget {
    Q_OBJECT
public:
    enum class Fetch { none, pending, failed, done };

    TerminalDayList(Repo& repo, Session* session, QDate day, QList<LineFlight> flights, QWidget* parent = nullptr);
    ~TerminalDayList() override;

    QString title() const;
    Fetch fetchState() const { return fetch_; }
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void draw();

    Repo& repo_;
    Session* session_;
    QDate day_;
    QList<LineFlight> flights_;
    Fetch fetch_ = Fetch::none;
    QHash<QString, QList<ManifestPax>> passengers_;
    QString error_;
    int generation_ = 0;
    bool started_ = false;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
    LifeGuard life_;
};
