#pragma once

// The built-in cockpit pictures with their named zones and the rules that pick zones from the
// words of a checklist line.

#include "model/checklists.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct CockpitZone {
    QString id;
    QString label;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

class CockpitMap
{
public:
    // Width ÷ height at which every cockpit picture is laid out.
    static constexpr double aspect = 0.7073187375941657;

    struct Rule {
        QRegularExpression pattern;
        QStringList zoneIds;
    };

    CockpitMap(QString image, QList<CockpitZone> zones, QList<Rule> rules);

    // The map for a helicopter type's name or model: AW139 or AW169 after upper-casing and
    // dropping everything but letters and digits; nullptr otherwise. Built once and shared.
    static const CockpitMap* of(const QString& name);

    const QString& image() const { return image_; }
    const QList<CockpitZone>& zones() const { return zones_; }
    // The boxes of the zones whose rules match the text, labelled with the zone labels.
    QList<CockpitArea> suggest(const QString& text) const;
    // The line's stored boxes, else the suggested ones.
    QList<CockpitArea> areasOf(const ChecklistItem& item) const;

private:
    QString image_;
    QList<CockpitZone> zones_;
    QList<Rule> rules_;
};
