/*
 * Reads and writes the captions, hints and lines of a form's components and dumps them as
 * key=value lines. TextKindOf decides from the runtime class which texts a component has, and the
 * CaptionOf and HintOf pairs reach them through TControl or TActionItem. GetComponentTexts writes
 * the form's own caption and hint, then hands each of its components to Dump, which keys each line
 * by form, component and property. SaveComponentTexts saves that list with CR LF line ends,
 * creating the folder first.
 */
#include "Support/gui/ComponentTexts.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/HintBox.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <array>
#include <type_traits>

namespace {

const QString kCaption = QStringLiteral("Caption");
const QString kHint = QStringLiteral("Hint");

// One row of the exact-name table: a class name as the meta-object reports it and the texts its
// objects carry.
struct ClassKind {
    const char* className;
    TextKind kind;
};

// Exact class names; descendants of these classes have no texts of their own.
constexpr std::array kExactClasses{
    ClassKind{"TSpeedItem", TextKind::Item},         ClassKind{"TLabel", TextKind::Label},
    ClassKind{"TBitBtn", TextKind::Control},         ClassKind{"TSpeedButton", TextKind::Control},
    ClassKind{"TRxSpeedButton", TextKind::Control},  ClassKind{"TFlatButton", TextKind::Control},
    ClassKind{"TFlatSpeedButton", TextKind::Control}, ClassKind{"TGroupBox", TextKind::Control},
    ClassKind{"TFlatGroupBox", TextKind::Control},   ClassKind{"TPanel", TextKind::Control},
    ClassKind{"TFlatPanel", TextKind::Control},      ClassKind{"TFlatTitlebar", TextKind::Control},
    ClassKind{"TCheckBox", TextKind::Control},       ClassKind{"TFlatCheckBox", TextKind::Control},
    ClassKind{"TPNGButton", TextKind::Control},      ClassKind{"TMenuItem", TextKind::Item},
    ClassKind{"THintBox", TextKind::Lines},          ClassKind{"TSecretPanel", TextKind::Lines},
    ClassKind{"TComboBox", TextKind::ComboBox},      ClassKind{"TFlatComboBox", TextKind::ComboBox},
    ClassKind{"TFlatScrollbar", TextKind::Hint},
};

// Runs action on the component as the control or action item that carries its caption and
// hint; a component that is neither gives the empty result.
template <class Action>
auto WithTexts(TComponent* component, Action&& action)
{
    using Result = std::invoke_result_t<Action, TControl&>;
    // Tried in this order, so a component that is both goes as a control. Result() is an empty
    // string for the getters and nothing for the setters.
    if (auto* control = dynamic_cast<TControl*>(component))
        return action(*control);
    if (auto* item = dynamic_cast<TActionItem*>(component))
        return action(*item);
    return Result();
}

// Every form of line break as CR LF, the line end the dump's separator conversion knows.
QString WithCrLf(const QString& text)
{
    // Order matters: CR LF is folded first so it stays one break; "a\rb\nc\r\nd" becomes
    // "a\r\nb\r\nc\r\nd".
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return result.replace(u'\n', QStringLiteral("\r\n"));
}

class Dump {
public:
    Dump(const QString& formName, TStrings& lines) : m_formName(formName), m_lines(lines) {}

    // Adds "<key>=<value>", the key built by ComponentTextKey from the form, component and
    // property names.
    void Line(const QString& componentName, const QString& property, const QString& value)
    {
        m_lines.Add(ComponentTextKey(m_formName, componentName, property) + u'=' + value);
    }
    void LineIfAny(const QString& componentName, const QString& property, const QString& value)
    {
        if (!value.isEmpty())
            Line(componentName, property, value);
    }
    void CaptionAndHint(TComponent* component, const QString& caption)
    {
        LineIfAny(component->Name(), kCaption, caption);
        LineIfAny(component->Name(), kHint, HintOf(component));
    }
    void Component(TComponent* component);

private:
    QString m_formName;
    TStrings& m_lines;
};

// Labels put a multiline caption on one line, its breaks turned into SectionSign; Lines kinds
// write their lines joined by SectionSign only when there are some; combo boxes always write
// Items, even when empty; list views write each column caption as "<name>.Col_<i>", empty or not.
void Dump::Component(TComponent* component)
{
    const QString name = component->Name();
    switch (TextKindOf(component->Object())) {
    case TextKind::Item:
    case TextKind::Control: CaptionAndHint(component, CaptionOf(component)); break;
    case TextKind::Label: {
        const QString caption = CaptionOf(component);
        CaptionAndHint(component, caption.isEmpty() ? caption : LinesToSeparator(WithCrLf(caption), SectionSign));
        break;
    }
    case TextKind::Lines:
        if (LinesOf(component).Count() > 0)
            Line(name, QStringLiteral("Lines"), JoinStrings(LinesOf(component), SectionSign));
        LineIfAny(name, kHint, HintOf(component));
        break;
    case TextKind::ComboBox: {
        auto* combo = static_cast<TCustomComboBox*>(component);
        LineIfAny(name, QStringLiteral("Text"), combo->Text());
        LineIfAny(name, kHint, combo->Hint());
        Line(name, QStringLiteral("Items"), JoinStrings(combo->Items(), SectionSign));
        break;
    }
    case TextKind::ListView: {
        TListColumns columns = static_cast<TListView*>(component)->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            Line(name + QStringLiteral(".Col_%1").arg(i), kCaption, columns.Items(i).Caption());
        break;
    }
    case TextKind::Hint: LineIfAny(name, kHint, HintOf(component)); break;
    case TextKind::None: break;
    }
}

} // namespace

// Exact names are checked first, so a subclass of TLabel, say, gets None; only TEdit and TListView
// also match their descendants.
TextKind TextKindOf(const QObject* component)
{
    const QLatin1StringView className(component->metaObject()->className());
    for (const ClassKind& entry : kExactClasses) {
        if (className == QLatin1StringView(entry.className))
            return entry.kind;
    }
    if (component->inherits("TEdit"))
        return TextKind::Control;
    if (component->inherits("TListView"))
        return TextKind::ListView;
    return TextKind::None;
}

// A form is keyed by OwnName, any other component by its Name.
QString TextsOwnerName(TComponent* component)
{
    const auto* form = qobject_cast<const TForm*>(component->Object());
    return form ? form->OwnName() : component->Name();
}

QString CaptionOf(TComponent* component)
{
    return WithTexts(component, [](const auto& texts) { return texts.Caption(); });
}

void SetCaptionOf(TComponent* component, const QString& caption)
{
    WithTexts(component, [&](auto& texts) { texts.SetCaption(caption); });
}

QString HintOf(TComponent* component)
{
    return WithTexts(component, [](const auto& texts) { return texts.Hint(); });
}

void SetHintOf(TComponent* component, const QString& hint)
{
    WithTexts(component, [&](auto& texts) { texts.SetHint(hint); });
}

// Only THintBox and TSecretPanel have lines; any other component throws, naming it. Dump calls
// this only for the Lines kind, whose exact names are these two.
TStrings& LinesOf(TComponent* component)
{
    if (auto* box = dynamic_cast<THintBox*>(component))
        return box->Lines();
    if (auto* panel = dynamic_cast<TSecretPanel*>(component))
        return panel->Lines();
    throw Exception(QStringLiteral("%1 has no lines").arg(component->Name()));
}

// Only a TForm adds its own caption and hint, under its own name; then each of the ComponentCount
// components is dumped by its kind.
void GetComponentTexts(TComponent* component, TStrings& lines)
{
    const QString formName = TextsOwnerName(component);
    Dump dump(formName, lines);
    if (component->Object()->inherits("TForm")) {
        dump.LineIfAny(formName, kCaption, CaptionOf(component));
        dump.LineIfAny(formName, kHint, HintOf(component));
    }
    for (int i = 0; i < component->ComponentCount(); ++i)
        dump.Component(component->Components(i));
}

// Lines end in CR LF. A path with no folder part is saved as given, and a folder that cannot be
// made throws before anything is written.
void SaveComponentTexts(TComponent* component, const QString& path)
{
    TStringList lines;
    lines.LineBreak = QStringLiteral("\r\n");
    GetComponentTexts(component, lines);
    const QString folder = ExtractFilePath(path);
    if (!folder.isEmpty() && !ForceDirectories(folder))
        throw Exception(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    lines.SaveToFile(path);
}
