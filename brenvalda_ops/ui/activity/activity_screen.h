#pragma once

// The company's audit log as the server keeps it: events page by page, grouped by local day,
// filtered by person, type, days and free text, refreshed quietly every 30 seconds.

#include "model/person.h"
#include "services/api_client.h"
#include "ui/widgets/people_services.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QProgressBar;
class RepoBuilder;

enum class ActivityType { signIn, signInFailed, signOut, change, action, opened };

inline constexpr std::array allActivityTypes{ActivityType::signIn, ActivityType::signInFailed, ActivityType::signOut,
                                             ActivityType::change, ActivityType::action, ActivityType::opened};

QString key(ActivityType type);
QString label(ActivityType type);
QString activityIcon(ActivityType type);
QColor activityColour(ActivityType type);
// The first type whose key is kind; action for any other text.
ActivityType activityTypeOf(const QString& kind);

struct ActivityFilters {
    std::optional<QString> userId{};
    // In the order they were selected.
    QList<ActivityType> types{};
    std::optional<std::pair<QDate, QDate>> days{};
    QString search{};
};

// The query of one fetch, in its order: userId, kind, from, to, q, before, limit.
ApiQuery activityQuery(const ActivityFilters& filters, std::optional<qint64> before);
// "Today", "Yesterday", or the weekday and day/month/year; "Unknown day" without a time.
QString activityDayHeader(const std::optional<QDateTime>& localTime, const QDate& today);

class ActivityScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshMillis = 30'000;
    static constexpr int searchMillis = 400;

    explicit ActivityScreen(PeopleServices services, QWidget* parent = nullptr);

    QCoro::Task<> fetch(bool older, bool quiet);
    QCoro::Task<> reload() { return fetch(false, false); }

    const ActivityFilters& filters() const { return filters_; }
    void setFilters(ActivityFilters filters);
    QTimer* refreshTimer() const { return &const_cast<QTimer&>(refresh_); }
    QTimer* searchTimer() const { return &const_cast<QTimer&>(searchDelay_); }
    bool loading() const { return loading_; }

Q_SIGNALS:
    void fetched();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build(QWidget* parent);
    QWidget* buildFilters(QWidget* parent);
    QWidget* buildList(QWidget* parent);
    // The fetch's state where it shows (the progress line, the refresh and older buttons).
    void showLoading();
    void rebuildList();
    QCoro::Task<> pickDays();
    bool allowed() const;
    std::optional<Person> viewer() const;

    PeopleServices services_;
    ActivityFilters filters_;
    JsonArray events_;
    bool more_ = false;
    bool loading_ = false;
    std::optional<QString> error_;
    qint64 total_ = 0;
    // Every fetch is numbered: an answer to a superseded one is dropped.
    quint64 generation_ = 0;
    bool started_ = false;
    QTimer refresh_;
    QTimer searchDelay_;
    QLineEdit* search_ = nullptr;
    RepoBuilder* builder_;
    QPointer<RepoBuilder> filtersBar_;
    QPointer<RepoBuilder> list_;
    QPointer<QProgressBar> progress_;
    QPointer<QWidget> refreshButton_;
    QPointer<QWidget> olderButton_;
};
