#pragma once

// Icons are drawn by their Material icon names from the embedded Material Icons font, through
// these helpers only. Names of the outlined, rounded and sharp variants ("image_outlined") fall
// back to the one style the font holds.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// The icon of a name. Without a colour the icon takes the application's text colour when drawn.
QIcon materialIcon(const QString& name, const QColor& colour = {});

QPixmap materialIconPixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio = 1.0);
void paintMaterialIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour);

QFont materialIconFont(int pixelSize);
// Registers the font now. Registering a font drops every font the program has loaded, so the
// program does it before its first text is measured.
void registerMaterialIconFont();
// Reads which glyph the font draws for each name now, so that no icon's first drawing shapes
// its name; any thread may.
void readMaterialIconNames();
// Makes the font at the shell's icon sizes on this thread, as makeShellFonts does the text's.
void makeShellIconFonts();
// The ligature the font knows for a name (variant suffixes dropped).
QString materialLigature(const QString& name);
// True when the font draws the name as one icon glyph.
bool hasMaterialIcon(const QString& name);

// A label showing one icon; the colour may change later (setIcon keeps the name).
class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(const QString& name, int size, const QColor& colour = {}, QWidget* parent = nullptr);

    void setIcon(const QString& name);
    void setColour(const QColor& colour);
    QString iconName() const { return name_; }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override { return {size_, size_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QString name_;
    int size_;
    QColor colour_;
};
