#pragma once

// The frame of the administration pages the shell opens ("helicopters" as "Hangar", "server"
// as "Server"): a top bar with the title over the administration body.

#include "ui/widgets/page_scaffold.h"

class AdminPage : public PageScaffold {
    Q_OBJECT
public:
    AdminPage(const QString& title, QWidget* body, QWidget* parent = nullptr);
};
