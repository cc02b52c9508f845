#pragma once

#include "line/terminal_desk.h"

#include <QFrame>
#include <QList>

class Repo;

// One leg of a line flight: LID, stops, departure, helicopter, counters and the passenger table.
class LegBlock : public QFrame {
    Q_OBJECT
public:
    LegBlock(const Repo& repo, const LineFlight& flight, int leg, const QList<ManifestPax>& manifest, QWidget* parent = nullptr);
};
