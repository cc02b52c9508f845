#pragma once

#include "ui/logbook/logbook.h"

#include <QWidget>

class Repo;

// The shell's logbook section: the signed-in person's logbook, or a hint while nobody is.
class LogbookTab : public QWidget {
    Q_OBJECT
public:
    explicit LogbookTab(Repo& repo, LogbookScreenOptions options = {}, QWidget* parent = nullptr);
};
