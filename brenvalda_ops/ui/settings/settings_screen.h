#pragma once

// The settings page: the display mode of this device for everybody, the privacy and legal
// page, and for creators the company-wide settings, which live in the shared settings record
// and so apply on every device.

#include <QWidget>

class AppServices;
class PageScaffold;
class DisplayModeBar;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    // Without services the page finds those of its window when it is first shown.
    explicit SettingsScreen(AppServices* services = nullptr, QWidget* parent = nullptr);

    PageScaffold* scaffold() const { return scaffold_; }
    DisplayModeBar* modeBar() const { return bar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build(AppServices& services);

    PageScaffold* scaffold_ = nullptr;
    DisplayModeBar* bar_ = nullptr;
};
