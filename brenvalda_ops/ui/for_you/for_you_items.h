#pragma once

// The things that wait for the signed-in person, gathered from the shared records in a fixed
// order, and the counts the shell shows on the For you section. Nothing is cached: every call
// reads the records afresh.

#include "forms/duty_lists.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class CardCache;
class QWidget;
class Repo;
class UiPrefs;

struct ForYouItem {
    // "Mission", "Messages", "Company", "You"; other owners use "Duty" and "Gear".
    QString section;
    // A Material icon name.
    QString icon;
    QString title;
    std::optional<QString> subtitle = {};
    // The shell section the item opens.
    QString tab;
    std::optional<QString> actionLabel = {};
    // Run with the page the item is shown on.
    std::function<void(QWidget*)> action = {};
    bool urgent = false;
    bool tapRunsAction = false;
    // An ISO date: the item is dated.
    std::optional<QString> due = {};
    std::optional<QString> badge = {};
    // The document task behind a Mission item.
    std::optional<DocTask> task = {};
};

struct ForYouInputs {
    // The Duty tab's choices (the day of assigned duties); the current duty day without them.
    UiPrefs* prefs = nullptr;
    // The present moment; the store's wall clock when unset.
    std::optional<QDateTime> now = std::nullopt;
    // The signed-in person's server client and the window's card cache, which asks it once
    // whether the ID and health cards are stored; their items wait for that answer.
    std::shared_ptr<ApiClient> client = nullptr;
    CardCache* cards = nullptr;
};

QList<ForYouItem> forYouItems(Repo& repo, const ForYouInputs& inputs = {});

namespace ForYouCounts {

// Items not hidden, plus the unread notifications.
int count(Repo& repo, const ForYouInputs& inputs = {});
// Unread warnings (overwrite or impossible).
int warningCount(const Repo& repo);

} // namespace ForYouCounts
