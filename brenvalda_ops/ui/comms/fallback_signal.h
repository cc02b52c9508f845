#pragma once

// Whether the operation centre should fall back to the telephone, and the way into the phone
// fallback checklist: a button that turns red and names the reason while one holds.

#include <QDateTime>
#include <QPushButton>
#include <QString>
#include <QToolButton>

#include <optional>

class AppServices;
class Person;
class Repo;
enum class SyncState;

namespace FallbackSignal {

inline const QString serverReason = QStringLiteral("The server cannot be reached");
inline const QString messageReason = QStringLiteral("A message has not been sent");
inline const QString missionReason = QStringLiteral("A mission has not been read");

constexpr qint64 unsentMillis = 60'000;
constexpr qint64 unreadMissionMillis = 180'000;

// The reason from its parts: whether a server answered last (null: not known yet), the
// synchronisation state, the store at its wall clock and the centre the user acts for.
std::optional<QString> reasonOf(std::optional<bool> serverReachable, SyncState sync, const Repo& repo,
                                const std::optional<QString>& actingForId);
std::optional<QString> reason(const AppServices& services);

} // namespace FallbackSignal

// Shows its button only to people who may run the fallback (else it takes no space); evaluated again on every notice of the store,
// the synchronisation and the server pool.
class FallbackButton : public QWidget {
    Q_OBJECT
public:
    FallbackButton(std::optional<QString> baseId, bool compact, QWidget* parent = nullptr);

    const std::optional<QString>& lastReason() const { return reason_; }
    QAbstractButton* button() const { return button_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void hookUp();
    void evaluate();

    std::optional<QString> baseId_;
    bool compact_;
    std::optional<QString> reason_;
    QAbstractButton* button_ = nullptr;
    bool hooked_ = false;
};
