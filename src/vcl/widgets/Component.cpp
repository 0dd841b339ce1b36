/*
 * Null when there is no owner or the owner's object is not a widget.
 */
#include "vcl/widgets/Component.h"

QWidget* OwnerWidget(TComponent* owner)
{
    return owner ? qobject_cast<QWidget*>(owner->Object()) : nullptr;
}
