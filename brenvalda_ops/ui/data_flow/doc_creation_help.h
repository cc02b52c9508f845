#pragma once

// "How every document is made" and the legend of the sources.

#include <QWidget>

class DocCreationHelp : public QWidget {
    Q_OBJECT
public:
    explicit DocCreationHelp(QWidget* parent = nullptr);
};
