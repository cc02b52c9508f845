#pragma once

// The Gear section: what needs attention today and the equipment types; a type opens its page
// (gear_type_page.h).

#include <QWidget>

class BuiltPage;
class Repo;

class GearScreen : public QWidget {
    Q_OBJECT
public:
    explicit GearScreen(Repo& repo, QWidget* parent = nullptr);
    // Live items with at least one flag today: the section's badge.
    static int attention(const Repo& repo);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};

// The signed-in person may edit equipment.
bool gearMayEdit(const Repo& repo);
