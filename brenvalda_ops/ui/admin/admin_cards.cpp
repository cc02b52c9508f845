/*
 * Fills a card with an error label or a busy bar, and tells the caller whether to add its own
 * rows.
 */
#include "ui/admin/admin_cards.h"

#include "ui/widgets/section_card.h"

#include <QLabel>
#include <QProgressBar>

namespace AdminCards {

bool ready(SectionCard* card, const std::optional<QString>& error, bool answered, const QString& errorName)
{
    if (error) {
        auto* e = new QLabel(*error);
        e->setObjectName(errorName);
        e->setWordWrap(true);
        card->addWidget(e);
        return false;
    }
    if (!answered) {
        auto* bar = new QProgressBar;
        // Equal minimum and maximum make Qt show a moving bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        card->addWidget(bar);
        return false;
    }
    return true;
}

} // namespace AdminCards
