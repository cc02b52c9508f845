#pragma once

// The check-in desk of the line: the terminal (or line base) worked at, the line flights of today
// and the next six days that concern it grouped by day, any later day, and the check-in page of
// the chosen flight beside the list (or as a page of its own on a narrow screen).

#include "line/booking.h"
#include "line/terminal_desk.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class RebuildGate;
class QScrollArea;
class QVBoxLayout;
class Repo;
class Session;
#include "ui/terminal/terminal_flight.h"

struct TerminalChoice {
    QString id;
    QString name;
};

class TerminalScreen : public QWidget {
    Q_OBJECT
public:
    explicit TerminalScreen(Repo& repo, Session* session = nullptr, QWidget* parent = nullptr);

    // The terminals, else the line bases.
    static QList<TerminalChoice> choices(const Repo& repo, bool* terminals = nullptr);
    std::optional<QString> chosen() const;
    void setBase(const std::optional<QString>& id);
    void setChosenDay(const std::optional<QDate>& day);
    void toggleDay(const QString& isoDay);
    bool wide() const { return width() >= 900; }
    // The flights of the week that concern the chosen terminal or base.
    QList<LineFlight> weekFlights() const;
    TerminalFlight* shownFlight() const { return flight_; }
    void open(const LineFlight& flight);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void addListHead(QVBoxLayout* v);
    QList<LineFlight> laterFlights() const;
    void addWeek(QVBoxLayout* v, const QDate& today, const QList<LineFlight>& week);
    void addLater(QVBoxLayout* v, const QDate& today, const QList<LineFlight>& later);
    QWidget* wideRow(QScrollArea* scroll, const std::optional<LineFlight>& shown, TerminalFlight* kept);
    void scheduleRebuild();
    bool ours(const LineFlight& flight) const;
    QWidget* dayGroup(const QDate& day, const QString& title, const QList<LineFlight>& flights, bool expanded);
    QWidget* flightTile(const LineFlight& flight, bool selected);
    void dayList(const QDate& day, const QList<LineFlight>& flights);

    Repo& repo_;
    Session* session_;
    std::optional<QString> base_;
    std::optional<QString> selected_;
    std::optional<QString> shownId_;
    QMap<QString, bool> expanded_;
    std::optional<QDate> chosenDay_;
    RebuildGate* gate_ = nullptr;
    std::optional<bool> builtWide_;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<TerminalFlight> flight_;
};
