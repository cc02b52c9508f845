#pragma once

// The card "Configurations" of a helicopter type or helicopter: picks the configuration shown
// below it in the configuration editor, adds one (a copy of the shown one, or the sample
// definition), renames, removes and stars the preferred one. Every change is written at once.

#include "ui/admin/mb_config_target.h"

#include <QWidget>

#include <functional>
#include <memory>

class Repo;

// What the card keeps across the rebuilds of its page.
struct MbConfigsState {
    std::optional<QString> chosenId;
    // Prefix of the section keys, so sections start closed on each opening of the page.
    QString editorKey;
    // Shows a new choice: the page's rebuild.
    std::function<void()> refresh;
};

class MbConfigsCard : public QWidget {
    Q_OBJECT
public:
    MbConfigsCard(Repo& repo, ConfigTarget target, std::shared_ptr<MbConfigsState> state, QWidget* parent = nullptr);

    // The configuration shown: the chosen one, else the target's default.
    static std::optional<HeliConfig> shown(const ConfigTarget& target, const MbConfigsState& state);
};
