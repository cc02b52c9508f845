#pragma once

#include <QWidget>

// "AUTO" with an amber bolt in a thin black box; its tooltip names where the value came from.
class AutoMark : public QWidget {
    Q_OBJECT
public:
    AutoMark(const QString& label, bool compact, const QString& source, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QString label_;
    bool compact_;
};
