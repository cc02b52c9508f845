#pragma once

#include <QWidget>

class AppServices;

// Sync status, servers, display mode, password, version.
class AppSection : public QWidget {
    Q_OBJECT
public:
    explicit AppSection(AppServices& services, QWidget* parent = nullptr);
};
