#pragma once

// The dialogs with which the maintenance screens report, assess and close a defect.

#include "maintenance/mel.h"
#include "maintenance/mx_rules.h"

class QWidget;
class Repo;

void reportDefect(QWidget* context, Repo& repo, const Machine& machine);
void assessDefect(QWidget* context, Repo& repo, const Defect& defect, const Machine& machine);
void closeDefect(QWidget* context, Repo& repo, const Defect& defect);
