#pragma once

// The titled card of a page, plain or collapsible.

#include "ui/widgets/card_frame.h"
#include <QHBoxLayout>

class IconLabel;
class QLabel;
class QVBoxLayout;

struct SectionCardOptions {
    QString subtitle = {};
    QString icon = {};
    QWidget* trailing = nullptr;
    bool collapsible = false;
};

class SectionCard : public CardFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, SectionCardOptions options = {}, QWidget* parent = nullptr);

    void addWidget(QWidget* child);
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }

    // Collapsible when asked or when it lies under a widget marked with markCollapsedSections;
    // decided when it is first shown.
    bool isCollapsible() const { return collapsible_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QWidget* header() const { return header_; }
    QString title() const;

Q_SIGNALS:
    void toggled(bool open);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

    // For sections that decide on their own form.
    void makeCollapsible(bool collapsible);
    virtual bool canToggle() const { return collapsible_; }
    QWidget* headerRow() const { return header_; }
    void insertHeaderWidget(int index, QWidget* widget);

private:
    void applyColours();
    void refreshBody();

    QWidget* header_;
    class QHBoxLayout* headerLayout_;
    IconLabel* icon_ = nullptr;
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    IconLabel* arrow_;
    QWidget* gap_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    bool askedCollapsible_;
    bool collapsible_ = false;
    bool decided_ = false;
    bool open_ = true;
    QString rememberKey_;
};

// Marks a page so that the section cards inside it are collapsible.
void markCollapsedSections(QWidget* page);
// The same, and the cards remember which of them the user opened under the screen's key (and
// each card's title) while the program runs, so that a rebuild of the page keeps them open.
// Outside a program's window nothing is remembered.
void markCollapsedSections(QWidget* page, const QString& screenKey);
bool collapsedSectionsAt(const QWidget* widget);
// The key of the nearest keyed marker above the widget; empty when there is none.
QString collapsedSectionsKeyAt(const QWidget* widget);
