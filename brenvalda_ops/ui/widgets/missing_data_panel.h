#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class IconLabel;
class QLabel;
class QVBoxLayout;

// What a document still lacks: "Complete" in green when nothing, else the title and the count
// in orange, unfolding to the list on a tap.
class MissingDataPanel : public QWidget {
    Q_OBJECT
public:
    MissingDataPanel(const QStringList& missing, const QString& title, const QString& completeLabel = QStringLiteral("Complete"),
                     QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setMissing(const QStringList& missing);
    bool isComplete() const { return missing_.isEmpty(); }
    bool isExpanded() const { return expanded_; }
    QString headline() const;
    QColor colour() const;
    // The lines shown below the row ("• " and the item), none while folded.
    QStringList shownItems() const;
    IconLabel* foldIcon() const { return fold_; }

    static QColor green();
    static QColor orange();

protected:
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void refresh();

    QStringList missing_;
    QString title_;
    QString completeLabel_;
    bool expanded_ = false;
    IconLabel* icon_;
    QLabel* headline_;
    IconLabel* fold_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
};
