#pragma once

// The settings page: the display mode of this device for everybody, the privacy and legal
// page, and for creators the company-wide settings, which live in the shared settings record
// and so apply on every device.

#include "services/display_mode.h"

#include <QWidget>

class AppServices;
class Repo;
class PageScaffold;
class DisplayModeBar;
class ListEntry;
class QLabel;
class RepoBuilder;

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

// The company-wide settings, shown to creators only; follows the store.
class GlobalSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit GlobalSettingsSection(Repo& repo, QWidget* parent = nullptr);

protected:
    // The entries' borders follow the look in force.
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildCard();

    Repo& repo_;
    RepoBuilder* builder_;
    ResolvedDisplay builtFor_ = ResolvedDisplay::night;
};

// The privacy and legal page (fixed texts) with the link to the licences.
class PrivacyScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyScreen(QWidget* parent = nullptr);

    ListEntry* licencesEntry() const { return licences_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLabel* warning_ = nullptr;
    ListEntry* licences_;
};
