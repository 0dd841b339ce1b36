/*
 * Walks a container's widget tree to enable or free the controls in it, passing through plain Qt
 * widgets without changing them, and asks for a preset name. Both walks loop over a list of direct
 * children built before any change, so deleting a child does not disturb the loop.
 */
#include "Support/gui/Supportform.h"

#include "Support/core/Supportfiles.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/FormPlacement.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/Forms.h"

#include <QWidget>

namespace {

// The widgets inside container that are not windows of their own, last first.
QList<QWidget*> ChildWidgetsLastFirst(QWidget* container)
{
    QList<QWidget*> children;
    // Only direct children are taken; depth comes from the callers' recursion. Prepending reverses
    // the order findChildren gives.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            children.prepend(child);
    }
    return children;
}

bool IsControl(QWidget* widget)
{
    return dynamic_cast<TControl*>(widget) != nullptr;
}

// Every control below widget, at every depth; the plain Qt widgets between them and inside
// them keep their own state.
void SetControlsEnabled(QWidget* widget, bool enabled)
{
    for (QWidget* child : ChildWidgetsLastFirst(widget)) {
        // A child's descendants are set before the child itself.
        SetControlsEnabled(child, enabled);
        if (IsControl(child))
            child->setEnabled(enabled);
    }
}

} // namespace

void EnableChildControls(QWidget* container, bool enabled)
{
    SetControlsEnabled(container, enabled);
    container->setEnabled(enabled);
}

void FreeChildControls(QWidget* container, bool freeSelf)
{
    for (QWidget* child : ChildWidgetsLastFirst(container))
        FreeChildControls(child, IsControl(child));
    if (freeSelf)
        delete container;
}

void BindFormPlacement(TConfigurazione* store, TFormPlacement* placement, TForm* form)
{
    placement->SetStore(store, form->OwnName());
}

QString AskPresetName()
{
    const QString name =
        InputBox(Translate(QStringLiteral("TTL_COMBINAZIONE"), QStringLiteral("Inseririre identificativo combinazione")),
                 Translate(QStringLiteral("LBL_COMBINAZIONE"), QStringLiteral("Identificativo combinazione")), QString());
    // Only the emptiness test trims; an accepted name is returned as typed, with any spaces.
    if (name.trimmed().isEmpty())
        return {};
    if (!IsPresetName(name)) {
        ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_COMBINAZIONE_NON_VALIDA"),
                                         QStringLiteral("Il nome \"{0}\" non è valido per una combinazione: non può "
                                                        "contenere / \\ .. [ o ]"),
                                         {name}));
        return {};
    }
    return name;
}
