#pragma once

#include <QPointer>
#include <QWidget>

class HeliType;
class QLineEdit;
class QVBoxLayout;
class Repo;

// The type editor's "Takeoff and landing procedures": the manual's procedures and, for every
// landing site, the type's choice. Keeps its search text while shown.
class CatATypeSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxSites = 40;
    CatATypeSection(Repo& repo, const HeliType& type, QWidget* parent = nullptr);

private:
    void fillSites();

    QPointer<Repo> repo_; // guarded: a search refills the list later
    QString typeName_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* sites_ = nullptr;
};
