#pragma once

// LID presets: the list editor that any owner places over its list of presets (each change
// hands the whole new list back), and the page body of the company-wide presets kept in the
// settings record.

#include "model/lid_preset.h"

#include <QList>
#include <QWidget>

#include <functional>

class Repo;
class RepoBuilder;
class SectionCard;

struct LidPresetsCardOptions {
    QList<QWidget*> leading;
    QString title;
    QString subtitle;
    QList<LidPreset> presets;
    std::function<void(const QList<LidPreset>&)> onChanged;
};

// A titled card of one row per preset (LID, From, To, Note and a remove button) and "Add LID".
SectionCard* makeLidPresetsCard(LidPresetsCardOptions options);

// The presets of the settings record, written whole on every change.
class GlobalLidsBody : public QWidget {
    Q_OBJECT
public:
    explicit GlobalLidsBody(Repo& repo, QWidget* parent = nullptr);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();

    Repo& repo_;
    RepoBuilder* builder_;
};

// The page "Global LIDs" around that body.
QWidget* makeGlobalLidsPage(Repo& repo);
