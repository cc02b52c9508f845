#pragma once

// The picture of a passenger terminal: its photo with the credit, else a still map of where it
// is, else a placeholder.

#include "line/line_terminal.h"

#include <QWidget>

#include <memory>

class ApiClient;
class Repo;

class TerminalPhoto : public QWidget {
    Q_OBJECT
public:
    enum class Shows { photo, map, placeholder };

    TerminalPhoto(Repo& repo, std::shared_ptr<ApiClient> client, const LineTerminal& terminal, int height, QWidget* parent = nullptr);
    Shows shows() const { return shows_; }

private:
    Shows shows_ = Shows::placeholder;
};
