#pragma once

// Notices to crew: the list (to read, valid, upcoming, expired); a notice opens as its own page.

#include <QWidget>

class BuiltPage;
class Repo;

class NtcScreen : public QWidget {
    Q_OBJECT
public:
    explicit NtcScreen(Repo& repo, QWidget* parent = nullptr);
    // The shell's badge: active notices for me that I have not read.
    static int attention(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};
