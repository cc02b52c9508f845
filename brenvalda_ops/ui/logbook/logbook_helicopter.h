#pragma once

// The helicopter a logbook line was flown in, as the pilot knows it: picture, facts and the
// totals of the pilot's own lines in it. Lines find fleet helicopters by registration, written
// with or without punctuation and in any case.

#include "logbook/logbook_entries.h"
#include "model/helicopter.h"
#include "ui/logbook/logbook.h"

#include <QWidget>

#include <optional>

class Repo;

// The fleet helicopter of a line, none for a simulator line or a registration no helicopter has.
std::optional<Helicopter> helicopterOfLine(const RecordLookup& lookup, const LogbookLine& line);

class LogbookHelicopterScreen : public QWidget {
    Q_OBJECT
public:
    LogbookHelicopterScreen(Repo& repo, QString helicopterId, QString userId, LogbookScreenOptions options = {},
                            QWidget* parent = nullptr);
};
