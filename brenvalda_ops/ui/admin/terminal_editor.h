#pragma once

// The page of one passenger terminal: name, phone, active flag, location picture and position
// for those who manage bases; everybody sees it read-only and its fuel tanks, on which fuel
// staff record readings and deliveries.

#include "ui/admin/admin_edit_page.h"

#include <memory>

class ApiClient;

class TerminalEditor : public AdminEditPage {
    Q_OBJECT
public:
    // The client, when given, serves the map tiles shown in place of a missing picture.
    TerminalEditor(Repo& repo, const QString& terminalId, std::shared_ptr<ApiClient> client = {}, QWidget* parent = nullptr);
};
