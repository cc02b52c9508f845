#pragma once

// The line's cancellations for the office: the passengers whose bookings were cancelled in the
// last week (as the server reports them) and the line flights from a week ago on with a crew's
// cancellation or suspension, or cancelled by the office, each with its follow-up actions and
// the handled mark, which every device sees by synchronisation.

#include "line/planned_links.h"
#include "services/life_guard.h"
#include "util/json.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

struct DisplayTheme;
class QHBoxLayout;
class QVBoxLayout;
class Repo;
class RepoBuilder;
class Session;

// From local midnight seven days before today on.
QList<LineCancellation> recentCancellations(const Repo& repo);

// The handled marks of a cancellation, as one patch; none without a signed-in person.
std::optional<FieldChanges> cancellationHandledFields(const Repo& repo, const LineCancellation& cancellation, bool undo);

class LineCancellations : public QWidget {
    Q_OBJECT
public:
    enum class Fetch { none, pending, failed, done };

    explicit LineCancellations(Repo& repo, Session* session = nullptr, QWidget* parent = nullptr);
    ~LineCancellations() override;

    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    void reload();
    Fetch fetchState() const { return fetch_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    QWidget* build();
    QWidget* passengers();
    QWidget* card(const LineCancellation& cancellation);
    QHBoxLayout* cardHeader(const DisplayTheme& theme, const LineCancellation& c);
    void addDecisionLines(QVBoxLayout* v, const DisplayTheme& theme, const LineCancellation& c);
    QHBoxLayout* cardActions(const LineCancellation& c, int booked, bool mailed);

    Repo& repo_;
    Session* session_;
    QString filter_ = QStringLiteral("open");
    Fetch fetch_ = Fetch::none;
    QList<JsonObject> cancelled_;
    QString error_;
    int generation_ = 0;
    bool started_ = false;
    RepoBuilder* builder_ = nullptr;
    LifeGuard life_;
};
