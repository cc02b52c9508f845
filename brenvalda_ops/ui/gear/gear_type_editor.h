#pragma once

// The editor of a gear type: its name and the list of fields its items carry; a type without
// items can be removed.

#include <QString>
#include <QWidget>

class BuiltPage;
class Repo;

class GearTypeEditor : public QWidget {
    Q_OBJECT
public:
    GearTypeEditor(Repo& repo, const QString& typeId, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};
