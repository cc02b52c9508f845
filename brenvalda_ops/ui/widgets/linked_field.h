#pragma once

// An input for a value that may be filled from other data.

#include "model/linked.h"

#include <QWidget>

#include <functional>

class AutoField;

class LinkedField : public QWidget {
    Q_OBJECT
public:
    LinkedField(const Linked<QString>& linked, const QString& label, std::function<void(const QString&)> onChanged,
                std::function<void()> onRelink = {}, QWidget* parent = nullptr);

    // The override, else the linked value; empty when neither is set.
    QString shownText() const;
    // The source and " says" (or "linked value") and the linked value, when both are set.
    QString extraHelper() const;
    bool isAutomatic() const;
    bool offersRelink() const;
    AutoField* field() const { return field_; }

private:
    Linked<QString> linked_;
    std::function<void(const QString&)> onChanged_;
    AutoField* field_;
};

// A linked value as rich text (no mark of its own).
QString linkedSpan(const QString& text);
