#pragma once

// The collapsible section that remembers its open state by key while the program runs (in the
// program's SectionMemory, found through the window the section lives in).

#include "ui/widgets/section_card.h"

struct CollapsibleSectionOptions {
    QString icon = {};
    QString summary = {};
    QWidget* trailing = nullptr;
    QString warning = {};        // shown as an orange warning icon with the text as tooltip
    bool initiallyOpen = false;
    bool fixedClosed = false; // never opens, has no toggle
};

class CollapsibleSection : public SectionCard {
    Q_OBJECT
public:
    CollapsibleSection(const QString& key, const QString& title, CollapsibleSectionOptions options = {},
                       QWidget* parent = nullptr);

    QString key() const { return key_; }

protected:
    bool canToggle() const override { return !fixedClosed_; }
    void showEvent(QShowEvent* event) override;

private:
    // Takes the open state the person last chose under the key in this program, if any.
    void recall();

    QString key_;
    bool fixedClosed_;
    bool recalled_ = false;
};
