#pragma once

// Small views that explain what the user sees: an icon with a "?" mark whose tooltip tells
// what it means, a label that shrinks to such an icon when its text does not fit, the "?"
// corner of a tile that opens a help dialog, and the foldable list of what a document still
// lacks.

#include <QCoro/QCoroTask>

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class IconLabel;

class HintIcon : public QWidget {
    Q_OBJECT
public:
    HintIcon(const QString& icon, const QString& message, double size, const QColor& colour, QWidget* parent = nullptr);

    // 0.55 × size within 9 to 14.
    static double markSize(double size);
    QString message() const { return message_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QString message_;
    double size_;
    QColor colour_;
};

// textStyle names a text style of the theme ("bodySmall", "labelLarge"; empty for the body).
class HintLabel : public QWidget {
    Q_OBJECT
public:
    HintLabel(const QString& icon, const QString& text, const QString& textStyle, const QColor& colour, double iconSize,
              const std::optional<QString>& hint = std::nullopt, QWidget* parent = nullptr);

    // Only the icon with its "?" mark shows, as the text does not fit.
    bool isCompact() const;
    HintIcon* compactIcon() const { return compact_; }
    QLabel* textLabel() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void choose();

    QString text_;
    double iconSize_;
    QWidget* full_;
    QLabel* label_;
    HintIcon* compact_;
};

// Opens the help dialog (key "help-window"): the title beside a help icon, the text at most
// 420 wide, and "Close". Completes when the dialog closes.
QCoro::Task<> showHelp(QWidget* context, const QString& text, const QString& title);

// The child with a "?" circle over its upper right corner that opens the help; the child also
// tells the help as its tooltip, for 4 s after a long press.
class HelpCorner : public QWidget {
    Q_OBJECT
public:
    HelpCorner(const QString& id, const QString& title, const QString& text, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    QWidget* helpButton() const { return button_; }
    // What the "?" opens: the help key (F1) opens it for the tile that has the focus.
    void openHelp();
    // The help corner holding the widget, if any.
    static HelpCorner* around(QWidget* widget);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* child_;
    QWidget* button_;
    QString title_;
    QString text_;
};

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
