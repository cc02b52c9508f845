#pragma once

// The page of one equipment type: its items and a timeline of their expiration dates.

#include <QString>
#include <QWidget>

class BuiltPage;
class Repo;

class GearTypePage : public QWidget {
    Q_OBJECT
public:
    GearTypePage(Repo& repo, const QString& typeId, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};
