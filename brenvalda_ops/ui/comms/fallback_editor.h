#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QPlainTextEdit;
class QVBoxLayout;
class Repo;

// Edits the company's fallback steps on its own copy; "Save" replaces the list and the draft flag.
class FallbackEditor : public QWidget {
    Q_OBJECT
public:
    explicit FallbackEditor(Repo& repo, QWidget* parent = nullptr);

    void addStep();
    void save();

private:
    struct Row {
        QString id;
        QPlainTextEdit* text;
    };
    void relayout();

    Repo& repo_;
    QList<Row> rows_;
    bool draft_ = true;
    QVBoxLayout* list_;
    QAbstractButton* draftSwitch_ = nullptr;
};
