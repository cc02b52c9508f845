/*
 * Declares the scopes, the lookups that describe them and a chip that displays one.
 */
#pragma once

// Whose data a page shows and whether changes reach everybody: the scopes and their coloured chip.

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

// The values index the table in scope_chip.cpp, so a new scope needs a row at the same position
// there and an entry in allDataScopes.
enum class DataScope { mine, company, editing };

// tryParseDataScope recognises only the scopes listed here.
inline constexpr std::array allDataScopes{DataScope::mine, DataScope::company, DataScope::editing};

QString key(DataScope scope);
QString label(DataScope scope);
QString description(DataScope scope);
QString iconName(DataScope scope);
QColor colour(DataScope scope);
std::optional<DataScope> tryParseDataScope(QStringView key);

class ScopeChip : public QWidget {
    Q_OBJECT
public:
    explicit ScopeChip(DataScope scope, QWidget* parent = nullptr);
    DataScope scope() const { return scope_; }
    QSize sizeHint() const override;
    // Equal to the size hint, so that a layout does not squeeze the label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    DataScope scope_;
};
