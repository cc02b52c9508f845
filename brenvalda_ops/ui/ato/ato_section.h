/*
 * Keeps the added lines in a body that can be hidden without losing them.
 */
#pragma once

#include <QFrame>
#include <QString>

class QVBoxLayout;

// An expandable panel with a count badge.
class AtoSection : public QFrame {
    Q_OBJECT
public:
    AtoSection(const QString& icon, const QString& title, int count, bool expanded, QWidget* parent = nullptr);
    void addLine(QWidget* line);
    bool isExpanded() const;
    int count() const { return count_; }
    void setExpanded(bool expanded);

private:
    // Must stay declared before lines_, whose layout is constructed on this widget.
    QWidget* body_;
    QVBoxLayout* lines_;
    int count_;
};
