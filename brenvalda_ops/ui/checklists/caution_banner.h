#pragma once

// The red caution a checklist shows above its first section.

#include <QFrame>

class CautionBanner : public QFrame {
    Q_OBJECT
public:
    explicit CautionBanner(const QString& text, QWidget* parent = nullptr);
};
