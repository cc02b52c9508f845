/*
 * Puts a bare pointer to the memory in a dynamic widget property and finds it again by the same
 * name. The widget owns nothing, so the memory must outlive it.
 */
#include "services/section_memory.h"

#include "services/widget_property.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kMemoryProperty = "sectionMemory";
} // namespace

void SectionMemory::install(QWidget* root, SectionMemory* memory)
{
    root->setProperty(kMemoryProperty, QVariant::fromValue(static_cast<void*>(memory)));
}

SectionMemory* SectionMemory::of(const QWidget* widget)
{
    return static_cast<SectionMemory*>(nearestWidgetProperty(widget, kMemoryProperty).value<void*>());
}
