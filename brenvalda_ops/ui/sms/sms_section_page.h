#pragma once

#include "safety/safety_pages.h"

#include <QWidget>

class BuiltPage;
class Repo;

// A section of the safety system: its pages, each with its count.
class SmsSectionPage : public QWidget {
    Q_OBJECT
public:
    SmsSectionPage(Repo& repo, SmsSection section, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsSection section_;
};
