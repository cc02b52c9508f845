#pragma once

#include <QString>
#include <QWidget>

class Repo;

// A person's folder of months.
class PaycheckFolderScreen : public QWidget {
    Q_OBJECT
public:
    PaycheckFolderScreen(Repo& repo, const QString& userId, QWidget* parent = nullptr);
};
