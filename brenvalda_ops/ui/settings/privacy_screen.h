#pragma once

#include <QWidget>

class ListEntry;
class QEvent;
class QLabel;

// The privacy and legal page (fixed texts) with the link to the licences.
class PrivacyScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyScreen(QWidget* parent = nullptr);

    ListEntry* licencesEntry() const { return licences_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLabel* warning_ = nullptr;
    ListEntry* licences_;
};
