#pragma once

// The header of a flight plan: values already known read as compact tiles, the rest are
// inputs; the flight rules are one choice of VFR or IFR.

#include "forms/form_context.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class Repo;

class OfpFlightEditor : public QWidget {
    Q_OBJECT
public:
    // The state map keeps which fields were filled and whether they are being edited while the
    // page shows the section.
    OfpFlightEditor(Repo& repo, const FormContext& context, const QList<FieldDef>& fields, QVariantMap* state = nullptr, QWidget* parent = nullptr);

private:
    void build();
    std::optional<FieldDef> fieldByKey(const QString& key) const;
    void addTiles(QVBoxLayout* l, QWidget* host, const QList<FieldDef>& tiles, bool filledEditable);
    void addDoneButton(QVBoxLayout* l, QWidget* host);
    QWidget* rulesSwitch(QWidget* host, const FieldDef& vfr, const FieldDef& ifr);
    Repo& repo_;
    FormContext ctx_;
    QList<FieldDef> fields_;
    QVariantMap* state_;
    QVariantMap ownState_;
    QWidget* content_ = nullptr;
};
