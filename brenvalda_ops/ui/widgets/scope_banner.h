/*
 * Declares a banner whose scope and text are set at construction and can only be read afterwards.
 */
#pragma once

// The page-wide strip of a page's data scope.

#include "ui/widgets/scope_chip.h"

#include <QString>
#include <QWidget>

class ScopeBanner : public QWidget {
    Q_OBJECT
public:
    ScopeBanner(DataScope scope, const QString& text, QWidget* parent = nullptr);
    DataScope scope() const { return scope_; }
    ScopeChip* chip() const { return chip_; }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    DataScope scope_;
    // The full text; label_ holds just the part that fits the current width.
    QString text_;
    ScopeChip* chip_;
    class QLabel* label_;
};
