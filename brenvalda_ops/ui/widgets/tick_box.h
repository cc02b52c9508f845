#pragma once

#include <QCheckBox>

// The checkbox of a row: shows the state it is given and never changes it on a click.
class TickBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};
