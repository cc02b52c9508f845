#pragma once

#include "model/helicopter.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <optional>

// The credit line of HelicopterPicture: its text and the web address (http or https) it links
// to; empty for none or any other kind of address, and the line is plain text then.
struct PictureCredit {
    QString text;
    QString link;
};
std::optional<PictureCredit> pictureCredit(const Helicopter& helicopter);

// One line in the small body style; a link opens its address in the system's browser.
class HelicopterPictureCredit : public QLabel {
    Q_OBJECT
public:
    HelicopterPictureCredit(const Helicopter& helicopter, const QColor& colour, QWidget* parent = nullptr);
    const std::optional<PictureCredit>& credit() const { return credit_; }

private:
    std::optional<PictureCredit> credit_;
};
