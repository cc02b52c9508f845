#pragma once

#include "safety/safety_pages.h"

#include <QWidget>

class BuiltPage;
class Repo;

// The document entries of one safety page.
class SmsEntriesPage : public QWidget {
    Q_OBJECT
public:
    SmsEntriesPage(Repo& repo, SmsPage page, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsPage page_;
};
