#pragma once

// What CAMO defines per helicopter: the work it requires and the parts it asks for.

#include <QString>
#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxCamoScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxCamoScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
    std::optional<QString> picked_;
};
