/*
 * Shows the page with the signature box and gives the outcome to whoever holds its result. The
 * box's change signal drives both buttons, so they can be used only while something is drawn.
 * Confirming completes the result with the picture and then closes the page; leaving in another
 * way completes it with none from the destructor.
 */
#include "ui/profile/signature_pad.h"

#include "ui/profile/signature_box.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SignaturePadScreen::SignaturePadScreen(SignaturePadOptions options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signature-pad"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 14);
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(options.title.value_or(QStringLiteral("Your signature")));
    title->setObjectName(QStringLiteral("signature-pad-title"));
    QFont tf = title->font();
    tf = scaledFont(tf, 1.3);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    bar->addWidget(title, 1);
    clear_ = new QToolButton;
    clear_->setObjectName(QStringLiteral("signature-pad-clear"));
    clear_->setText(QStringLiteral("Clear"));
    bar->addWidget(clear_);
    layout->addLayout(bar);
    // A given hint wins over firstSignature, even when it is an empty string, since only its
    // presence is tested.
    const QString note = options.hint ? *options.hint
                         : options.firstSignature
                             ? QStringLiteral("Sign once here. Your signature is stored in your profile and placed on the documents you confirm.")
                             : QStringLiteral("Sign in the box. The new signature is used on the documents you sign from now on.");
    auto* hint = new QLabel(note);
    hint->setObjectName(QStringLiteral("signature-pad-note"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    box_ = new SignatureBox;
    layout->addWidget(box_, 1);
    use_ = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Use this signature"));
    use_->setObjectName(QStringLiteral("signature-pad-use"));
    use_->setProperty("filled", true);
    layout->addWidget(use_);
    // Clearing reaches the buttons by way of the box: clear() emits changed(), which calls
    // refresh().
    connect(clear_, &QToolButton::clicked, box_, &SignatureBox::clear);
    connect(box_, &SignatureBox::changed, this, &SignaturePadScreen::refresh);
    connect(use_, &QPushButton::clicked, this, &SignaturePadScreen::done);
    // Nothing has been emitted yet, so this first call disables both buttons for the empty box.
    refresh();
}

// This also runs after done() has completed the result, so the first completion has to be the one
// that stands.
SignaturePadScreen::~SignaturePadScreen() { result_.complete(std::nullopt); }

void SignaturePadScreen::refresh()
{
    const bool any = !box_->strokes().isEmpty();
    clear_->setEnabled(any);
    use_->setEnabled(any);
}

void SignaturePadScreen::done()
{
    const QByteArray png = renderSignaturePng(box_->strokes());
    // No picture comes back without points or when the PNG cannot be written; the page then stays
    // open with the strokes kept.
    if (png.isEmpty()) return;
    // The result is completed before the page is popped, otherwise the destructor could answer
    // first with none.
    result_.complete(png);
    popPage(this);
}
