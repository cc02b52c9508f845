#pragma once

#include "logbook/logbook_entries.h"

#include <QWidget>

// The card of figures (object name "logbook-dashboard").
class LogbookDashboard : public QWidget {
    Q_OBJECT
public:
    explicit LogbookDashboard(const LogTotals& totals, QWidget* parent = nullptr);
};
