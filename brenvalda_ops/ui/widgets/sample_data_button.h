#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

struct SampleDataButtonOptions {
    QString label = QStringLiteral("Generate test data");
    std::optional<QString> tooltip = {};
};

// Only for creators: fills the page with sample data through the caller's action. Takes no
// space for anybody else.
class SampleDataButton : public QWidget {
    Q_OBJECT
public:
    SampleDataButton(Repo& repo, std::function<void()> onPressed, SampleDataButtonOptions options = {},
                     QWidget* parent = nullptr);
    QPushButton* button() const { return button_; }
    bool isOffered() const { return button_ != nullptr; }

private:
    QPushButton* button_ = nullptr;
};
