#pragma once

#include "safety/safety_pages.h"

#include <QWidget>

class BuiltPage;
class Repo;

// The figures of an analysis page: its charts in the page's order.
class SmsAnalysisPage : public QWidget {
    Q_OBJECT
public:
    SmsAnalysisPage(Repo& repo, SmsPage page, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsPage page_;
};
