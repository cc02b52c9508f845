#pragma once

// A checkable button that shows whether it is chosen: filled while checked, outlined otherwise.

class QAbstractButton;

void followChoiceLook(QAbstractButton* button);
