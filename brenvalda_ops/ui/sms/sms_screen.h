#pragma once

#include <QWidget>

class BuiltPage;
class Repo;

// The shell's home of the safety module.
class SmsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SmsScreen(Repo& repo, QWidget* parent = nullptr);
    // The badge: what waits for the signed-in safety manager today.
    static int attention(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};
