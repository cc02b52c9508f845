#pragma once

// The panel in which a position is typed as crews read it off charts and radios: decimal
// degrees, degrees-minutes-seconds and degrees with decimal minutes, each block with its own
// fields and its own "Go to it".

#include "model/geo_point.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// What the panel reads of its fields, without widgets: the texts by field key and the
// hemisphere of each block.
struct CoordinateEntry {
    enum class Block { decimal, dms, ddm };

    static inline const QString invalidText = QStringLiteral("These coordinates do not make a position. Check the numbers.");

    QHash<QString, QString> texts;
    bool dmsNorth = true;
    bool dmsEast = true;
    bool ddmNorth = true;
    bool ddmEast = true;

    // "decimal degrees", "degrees, minutes, seconds", "degrees, decimal minutes".
    static QString formatName(Block block);
    // Only digits, ".", "," and "-" stay.
    static QString filtered(const QString& text);
    // Trimmed, "," as "."; a number with 0 <= value < limit, else none.
    static std::optional<double> limited(const QString& text, double limit);
    // The position of a block when it reads as one on the globe (bounds included).
    std::optional<GeoPoint> point(Block block) const;

private:
    QString text(const char* key) const { return texts.value(QString::fromLatin1(key)); }
};

class CoordinateFields : public QWidget {
    Q_OBJECT
public:
    using Picked = std::function<void(const GeoPoint& point, const QString& formatName)>;

    explicit CoordinateFields(Picked onPicked, QWidget* parent = nullptr);

    // The text field of a key ("dd.lat", "dms.lond", ...).
    QLineEdit* field(const QString& key) const { return fields_.value(key); }
    QString errorText() const;
    const CoordinateEntry& entry() const { return entry_; }

private:
    QLineEdit* makeField(const QString& key, const QString& hint);
    QWidget* hemisphere(const QString& key, const QString& first, const QString& second, bool* side);
    void go(CoordinateEntry::Block block);

    Picked onPicked_;
    CoordinateEntry entry_;
    QHash<QString, QLineEdit*> fields_;
    QLabel* error_ = nullptr;
};
