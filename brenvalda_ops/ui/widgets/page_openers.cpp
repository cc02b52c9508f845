#include "ui/widgets/page_openers.h"

PageOpeners& pageOpeners()
{
    static PageOpeners openers;
    return openers;
}
