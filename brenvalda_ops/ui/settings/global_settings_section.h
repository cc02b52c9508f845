#pragma once

#include "services/display_mode.h"

#include <QWidget>

class QEvent;
class Repo;
class RepoBuilder;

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
