#pragma once

// The paychecks section: one's own month (or, for reviewers, everybody's sent months), the
// month view it shares with a single person's month, and the tile of a person's folder.

#include "personnel/paycheck.h"

#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class BuiltPage;

// One person's month. The page is the screen that outlives rebuilds: the actions stop once it
// is gone.
QWidget* paycheckMonthView(Repo& repo, QWidget* page, const QString& userId, const QString& month,
                           std::function<void(const QString&)> onMonth);
// The month key delta months away.
QString paycheckShiftMonth(const QString& month, int delta);

class PaychecksScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaychecksScreen(Repo& repo, QWidget* parent = nullptr);
    QString month() const { return month_; }
    bool reviewMode() const { return review_; }

private:
    QWidget* build(BuiltPage* page);

    Repo& repo_;
    BuiltPage* page_;
    QString month_;
    bool review_ = false;
};

// The entry to a person's folder; empty unless it is the signed-in person's or they review pay.
QWidget* paycheckFolderTile(Repo& repo, const SyncRecord& person);
