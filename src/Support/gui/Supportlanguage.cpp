/*
 * Applies a language file's texts to a component and the components it owns. The file is read into
 * lines, and a Translation pairs them with the owner's text name. For each component, the kind
 * reported by TextKindOf decides which properties are looked up. A property without a value in the
 * file keeps what it had. ApplyLanguage also loads the language's messages before translating.
 */
#include "Support/gui/Supportlanguage.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/ComponentTexts.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFileInfo>

namespace {

const QString kCaption = QStringLiteral("Caption");
const QString kHint = QStringLiteral("Hint");

class Translation {
public:
    // Keeps a reference to lines, so it must not outlive them; ApplyComponentTexts keeps it local.
    Translation(const TStrings& lines, const QString& formName) : m_lines(lines), m_formName(formName) {}

    // The value of a line, or current when there is none.
    QString Text(const QString& componentName, const QString& property, const QString& current) const
    {
        return LookupText(m_lines, m_formName, componentName, property, current);
    }
    void CaptionAndHint(TComponent* component, const QString& componentName) const
    {
        SetCaptionOf(component, Text(componentName, kCaption, CaptionOf(component)));
        SetHintOf(component, Text(componentName, kHint, HintOf(component)));
    }
    void Component(TComponent* component) const;

private:
    const TStrings& m_lines;
    QString m_formName;
};

void Translation::Component(TComponent* component) const
{
    const QString name = component->Name();
    switch (TextKindOf(component->Object())) {
    case TextKind::Item:
    case TextKind::Control: CaptionAndHint(component, name); break;
    case TextKind::Label: {
        SetHintOf(component, Text(name, kHint, HintOf(component)));
        // The empty default means that an absent line leaves the caption as it was, instead of
        // rewriting it.
        const QString caption = Text(name, kCaption, QString());
        if (!caption.isEmpty())
            SetCaptionOf(component, SeparatorToLines(caption, SectionSign));
        break;
    }
    case TextKind::Lines: {
        SetHintOf(component, Text(name, kHint, HintOf(component)));
        const QString lines = Text(name, QStringLiteral("Lines"), QString());
        if (!lines.isEmpty())
            LinesOf(component).Assign(*SplitString(lines, SectionSign, true));
        break;
    }
    case TextKind::ComboBox: {
        auto* combo = static_cast<TCustomComboBox*>(component);
        combo->SetHint(Text(name, kHint, combo->Hint()));
        const QString items = Text(name, QStringLiteral("Items"), QString());
        if (!items.isEmpty())
            combo->Items().Assign(*SplitString(items, SectionSign));
        break;
    }
    case TextKind::ListView: {
        TListColumns columns = static_cast<TListView*>(component)->Columns();
        for (int i = 0; i < columns.Count(); ++i) {
            TListColumn column = columns.Items(i);
            // Each column has its own key, made of the list view's name, ".Col_" and the index:
            // column 2 of lvData reads lvData.Col_2.
            column.SetCaption(Text(name + QStringLiteral(".Col_%1").arg(i), kCaption, column.Caption()));
        }
        break;
    }
    case TextKind::Hint: SetHintOf(component, Text(name, kHint, HintOf(component))); break;
    case TextKind::None: break;
    }
}

} // namespace

void ApplyLanguage(TComponent* form, const QString& language)
{
    const QString path = LanguageFilePath(language);
    // LoadMessages gets the path before TranslateComponent checks that the file exists.
    LoadMessages(path);
    TranslateComponent(form, path);
}

bool TranslateComponent(TComponent* component, const QString& path)
{
    // An empty path, a missing file or a directory each shows the not-found message and leaves the
    // texts unchanged.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowLanguageFileNotFound();
        return false;
    }
    TStringList lines;
    lines.LoadFromFile(path);
    ApplyComponentTexts(component, lines);
    return true;
}

void ApplyComponentTexts(TComponent* component, const TStrings& lines)
{
    const QString formName = TextsOwnerName(component);
    const Translation translation(lines, formName);
    // inherits follows the class hierarchy, so any form subclass gets its own caption and hint,
    // looked up with formName as the component name.
    if (component->Object()->inherits("TForm"))
        translation.CaptionAndHint(component, formName);
    // Only the components in this one's Components list are visited.
    for (int i = 0; i < component->ComponentCount(); ++i)
        translation.Component(component->Components(i));
}
