#pragma once

// The maintenance lists: programmed work, what CAMO defines per helicopter, the parts
// order, the repaired work and the maintenance places, with the part dialog they share.

#include "maintenance/maintenance_plan.h"

#include <QColor>
#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxProgrammedScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxProgrammedScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
    std::optional<QString> selected_;
};

class MxCamoScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxCamoScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
    std::optional<QString> picked_;
};

class MxPartsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxPartsScreen(Repo& repo, QWidget* parent = nullptr);
    static int attention(const Repo& repo);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};

class MxRepairedScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxRepairedScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};

class MxLocationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxLocationsScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }
    static void edit(QWidget* context, Repo& repo, const std::optional<MxSite>& site);

private:
    MxScreen* screen_;
};

QColor mxPartColour(MxPartStatus status);

struct MxPartDialogOptions {
    std::optional<MxPart> part;
    MxSource source = MxSource::technician;
};
void showMxPartDialog(QWidget* context, Repo& repo, const QString& helicopterId, const MxPartDialogOptions& options = {});
