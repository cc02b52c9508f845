/*
 * Lays out a centred column with the error's message, an optional hint, a failure line that starts
 * hidden, and the buttons the error and the supplied actions allow.
 */
#include "ui/shell/store_problem_page.h"

#include "services/store/store_file.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The actions are optional: each button is made only when its function is set, so the click
// handlers never call an empty one.
StoreProblemPage::StoreProblemPage(const StoreError& error, StoreProblemActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("app-store-problem"));
    // The text column keeps a readable width and wraps; its labels take the column's width
    // (a wrapped label aligned in its cell would be given too little height).
    auto* box = new QWidget(this);
    box->setMaximumWidth(640);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    const auto paragraph = [box, column](const QString& text) {
        auto* label = new QLabel(text, box);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        return label;
    };
    message_ = paragraph(error.message());
    message_->setObjectName(QStringLiteral("store-problem-message"));
    // For the other kinds of error neither the hint nor the button appears, and setAsideButton()
    // stays null.
    const bool canSetAside = error.kind() == StoreError::Kind::Damaged || error.kind() == StoreError::Kind::Unreadable;
    if (canSetAside) paragraph(StoreProblemTexts::setAsideHint)->setProperty("muted", true);
    // Created empty and hidden so that it already has its place between the texts and the buttons.
    failure_ = paragraph(QString());
    failure_->setObjectName(QStringLiteral("store-problem-failure"));
    failure_->setProperty("error", true);
    failure_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (canSetAside && actions_.setAside) {
        setAside_ = new QPushButton(StoreProblemTexts::setAside, box);
        setAside_->setObjectName(QStringLiteral("store-problem-set-aside"));
        setAside_->setProperty("filled", true);
        buttons->addWidget(setAside_);
        connect(setAside_, &QPushButton::clicked, this, [this] {
            // On success the program's window holds the application instead of this page.
            const QString failed = actions_.setAside();
            failure_->setText(failed);
            failure_->setVisible(!failed.isEmpty());
        });
    }
    if (actions_.quit) {
        auto* quit = new QPushButton(StoreProblemTexts::quit, box);
        quit->setObjectName(QStringLiteral("store-problem-quit"));
        quit->setProperty("outlined", true);
        buttons->addWidget(quit);
        connect(quit, &QPushButton::clicked, this, [this] { actions_.quit(); });
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* row = new QHBoxLayout;
    // The text box gets about four sixths of the width until its cap: roughly 600 of 900 pixels,
    // but 640 of 1200, with the rest going to the sides.
    row->addStretch(1);
    row->addWidget(box, 4);
    row->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    // One part of the spare height goes above and two below, so the text sits higher than the
    // middle.
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
}
