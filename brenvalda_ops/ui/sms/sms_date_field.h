#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

// A labelled date that may be unset, with its buttons to set and clear it.
class SmsDateField : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(std::optional<QString>)>;
    SmsDateField(const Repo& repo, const QString& label, const QString& value, bool editable, Change onChange,
                 const QString& key = {}, QWidget* parent = nullptr);
    // The selectable range: 20 years back and 10 ahead of the current year.
    static QDate firstPickable(QDate today) { return QDate(today.year() - 20, 1, 1); }
    static QDate lastPickable(QDate today) { return QDate(today.year() + 10, 1, 1); }

private:
    void choose();
    const Repo& repo_;
    QString value_;
    Change onChange_;
};
