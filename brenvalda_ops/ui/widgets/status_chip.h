#pragma once

// A pill filled with the colour at 12 %, holding an optional icon (14) and the label (12, weight
// 600), both in the colour.

#include "forms/doc_status.h"

#include <QColor>
#include <QWidget>

#include <optional>

class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QColor& colour, const QString& label, const QString& icon = {}, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QColor colour() const { return colour_; }
    QString icon() const { return icon_; }
    void setLook(const QColor& colour, const QString& label, const QString& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;

    QColor colour_;
    QString label_;
    QString icon_;
};

// The chip of a form document's status (statusLook); follows the look in force.
class DocStatusChip : public StatusChip {
    Q_OBJECT
public:
    explicit DocStatusChip(std::optional<DocStatus> status, QWidget* parent = nullptr);

    std::optional<DocStatus> status() const { return status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<DocStatus> status_;
};
