#pragma once

// The symbols of a configuration's optional equipment.

#include <QColor>
#include <QWidget>

#include <optional>
#include <utility>

// The optional-equipment groups a configuration's name tells, in table order, with their icons.
QList<std::pair<QString, QString>> configSymbols(const QString& configurationName);
// The icon of an optional-equipment group; "tune" for one without an entry.
QString configSymbolIcon(const QString& group);

struct ConfigSymbolsOptions {
    double size = 18;
    // The scheme's primary colour when absent.
    std::optional<QColor> colour = {};
    bool chips = false;
    std::optional<QString> emptyText = {};
};

class ConfigSymbols : public QWidget {
    Q_OBJECT
public:
    ConfigSymbols(const QString& configurationName, ConfigSymbolsOptions options = {}, QWidget* parent = nullptr);
    const QList<std::pair<QString, QString>>& symbols() const { return symbols_; }

private:
    QList<std::pair<QString, QString>> symbols_;
};
