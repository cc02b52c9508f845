#pragma once

// The five steps of a request to the authority, as a strip: the current one and those before it
// marked done, or with the number of requests at each step.

#include "personnel/authority.h"

#include <QFrame>
#include <QMap>
#include <QStringList>

#include <optional>

class AuthorityLoop : public QFrame {
    Q_OBJECT
public:
    AuthorityLoop(std::optional<AuthorityStatus> current, std::optional<QMap<AuthorityStatus, int>> counts, bool compact,
                  QWidget* parent = nullptr);
    // Steps 0..4 that are shown as reached.
    QList<bool> reached() const { return reached_; }
    // The counts shown under the steps, "" where none is shown.
    QStringList countTexts() const { return countTexts_; }

private:
    struct Step;
    QWidget* stepColumn(const Step& step, bool done, bool marked, const std::optional<QMap<AuthorityStatus, int>>& counts, bool compact);

    QList<bool> reached_;
    QStringList countTexts_;
};
