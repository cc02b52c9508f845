/*
 * Sets the "card" property at construction, before the frame is shown.
 */
#include "ui/widgets/card_frame.h"

CardFrame::CardFrame(QWidget* parent) : QFrame(parent) { setProperty("card", true); }
