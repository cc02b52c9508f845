#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

// One chip per helicopter in service; the owner keeps the selection.
class HeliChips : public QWidget {
    Q_OBJECT
public:
    HeliChips(const Repo& repo, const std::optional<QString>& selected, std::function<void(const QString&)> onSelected,
              QWidget* parent = nullptr);
};
