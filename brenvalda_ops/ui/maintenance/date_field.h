#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// A label and a day (or "Not set"); a tap picks a day, "Clear" reports none.
class DateField : public QWidget {
    Q_OBJECT
public:
    DateField(const QString& label, const std::optional<QString>& value,
              std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent = nullptr);
    void setValue(const std::optional<QString>& value);
    std::optional<QString> value() const { return value_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    std::optional<QString> value_;
    std::function<void(const std::optional<QString>&)> onChanged_;
    QLabel* valueLabel_;
    QWidget* trailing_;
};
