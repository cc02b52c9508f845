#pragma once

#include "forms/form_context.h"

#include <QFrame>
#include <QString>

class QLabel;

// A read-only field of the header: its icon, label, value and whether it came from the records.
class OfpInfoTile : public QFrame {
    Q_OBJECT
public:
    OfpInfoTile(const FormContext& context, const FieldDef& field, const QString& icon, QWidget* parent = nullptr);
    QString valueText() const;
    QString labelText() const;

private:
    QLabel* label_;
    QLabel* value_;
};
