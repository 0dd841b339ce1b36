/*
 * Puts Qt's standard dialogs behind the IDialogs seam and builds the dialog components on top of
 * it. QtDialogs answers each request with a QFileDialog, QInputDialog or QColorDialog call. It
 * turns a cancel, which Qt reports as an empty name, an empty list or an invalid colour, into an
 * empty optional. The instance lives in a function-local SeamSlot that Dialogs reads and
 * InstallDialogs swaps, and the components reach dialogs only through Dialogs(), so a test's
 * implementation answers them too. QtFileFilter converts the component library's pipe-separated
 * filter into Qt's ";;" form before the components pass it on.
 */
#include "vcl/widgets/Dialogs.h"

#include "vcl/core/MessageBoxes.h"
#include "vcl/core/Seam.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Forms.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>

namespace {

// Once the program is ending (a termination signal) no dialog waits for a person: each is
// answered as cancelled without showing, as the boxes are.
class QtDialogs : public IDialogs {
public:
    std::optional<QString> SaveFileName(QWidget* owner, const QString& title, const QString& fileName,
                                        const QString& filter) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        // The static dialog returns an empty string on cancel, which Chosen turns into nothing.
        return Chosen(QFileDialog::getSaveFileName(Parent(owner), title, fileName, filter));
    }

    std::optional<QString> InputText(QWidget* owner, const QString& caption, const QString& prompt,
                                     const QString& defaultText) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        QInputDialog dialog(Parent(owner));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        // The prompt is short, the caption may be long: the edit makes room for it, since the
        // dialog's layout keeps the dialog at its content's size.
        if (auto* edit = dialog.findChild<QLineEdit*>()) {
            // Taking the layout's left and right margins off means the edit plus those margins
            // adds up to CaptionRoom(dialog).
            const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
            edit->setMinimumWidth(CaptionRoom(dialog) - margins.left() - margins.right());
        }
        // Any close other than OK, such as Escape or the window's close button, counts as
        // cancelled. An accepted empty line comes back as an empty string, not as nothing.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> OpenFileName(QWidget* owner, const QString& title, const QString& fileName) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        return Chosen(QFileDialog::getOpenFileName(Parent(owner), title, fileName));
    }

    std::optional<QString> SelectDirectory(QWidget* owner, const QString& title, const QString& folder) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        // Never the process's working folder, which means nothing to the user.
        const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
        // The start is a folder that exists, or the home folder; a path naming a file falls back
        // to the home folder as well.
        return Chosen(QFileDialog::getExistingDirectory(Parent(owner), title, start));
    }

    std::optional<TColor> ChooseColor(QWidget* owner, TColor color) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        const QColor chosen = QColorDialog::getColor(ToQColor(color), Parent(owner));
        // getColor gives an invalid colour when the dialog is cancelled.
        if (!chosen.isValid())
            return std::nullopt;
        return FromQColor(chosen);
    }

    std::optional<QStringList> OpenFileNames(QWidget* owner, const QString& title, const QString& filter) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        const QStringList files = QFileDialog::getOpenFileNames(Parent(owner), title, QString(), filter);
        // Qt returns an empty list on cancel.
        if (files.isEmpty())
            return std::nullopt;
        return files;
    }

    std::optional<QString> FilteredFileName(QWidget* owner, bool save, const QString& title, const QString& fileName,
                                            const QString& filter, int& filterIndex) override
    {
        if (TApplication::Ending())
            return std::nullopt;
        // The entries are split on ";;", the separator QtFileFilter joins with, so entry n of the
        // component's filter is filters[n - 1].
        const QStringList filters = filter.split(QStringLiteral(";;"));
        // For an index outside 1..count, such as 0, value() gives an empty string, so no entry is
        // named to start with. Example: "Text (*.txt);;All (*)" with index 2 starts on "All (*)".
        QString selected = filters.value(filterIndex - 1);
        const QString path = save ? QFileDialog::getSaveFileName(Parent(owner), title, fileName, filter, &selected)
                                  : QFileDialog::getOpenFileName(Parent(owner), title, fileName, filter, &selected);
        // Qt writes the entry the user ended on into selected. Example: picking "Text (*.txt)"
        // from the list above sets filterIndex to 1. A name not in the list leaves the index as it
        // was.
        if (filters.contains(selected))
            filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
        return Chosen(path);
    }

private:
    // A dialog asked for without an owner belongs to the window it is shown over.
    static QWidget* Parent(QWidget* owner) { return owner ? owner : ModalParent(); }

    // Maps the empty string the file dialogs give on cancel to nothing.
    static std::optional<QString> Chosen(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

SeamSlot<IDialogs>& Slot()
{
    // The slot is built on first use with the Qt implementation, before any test installs its own.
    static SeamSlot<IDialogs> slot(std::make_unique<QtDialogs>());
    return slot;
}

// The description without its own pattern list in parentheses.
QString BareDescription(const QString& description)
{
    // Only a parenthesis after the first character is cut. Example: "Text files (*.txt)" gives
    // "Text files", while "(raw)" is kept whole.
    const int open = description.lastIndexOf(u'(');
    return (open > 0 ? description.left(open) : description).trimmed();
}

} // namespace

IDialogs& Dialogs()
{
    return Slot().Get();
}

std::unique_ptr<IDialogs> InstallDialogs(std::unique_ptr<IDialogs> dialogs)
{
    return Slot().Install(std::move(dialogs));
}

QString QtFileFilter(const QString& filter)
{
    // Parts come in description|patterns pairs. A trailing description without patterns is dropped
    // by the i + 1 < size bound.
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Example: "Text files (*.txt)|*.TXT;*.LOG|All files (*.*)|*.*" becomes "Text files (*.TXT
        // *.LOG);;All files (*)". The "*.*" pattern becomes "*" so that files without a dot match
        // too.
        if (patterns.trimmed() == QStringLiteral("*.*"))
            patterns = QStringLiteral("*");
        entries << QStringLiteral("%1 (%2)").arg(BareDescription(parts[i]), patterns.trimmed());
    }
    return entries.join(QStringLiteral(";;"));
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    // A cancel, or the program ending, gives back defaultText unchanged.
    return Dialogs().InputText(nullptr, caption, prompt, defaultText).value_or(defaultText);
}

TSaveDialog::TSaveDialog(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

bool TSaveDialog::Execute()
{
    // FilterIndex is updated by reference even when the save is later abandoned at the overwrite
    // question.
    const auto name = Dialogs().FilteredFileName(OwnerWidget(Owner()), true, Title, FileName, QtFileFilter(Filter),
                                                 FilterIndex);
    if (!name)
        return false;
    QString chosen = *name;
    // Example: "report" with DefaultExt "txt" becomes "report.txt". "report.csv" keeps its own
    // extension.
    if (!DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) {
        chosen += u'.' + DefaultExt;
        // The dialog asked about the name without the extension, not about this one.
        if (QFileInfo::exists(chosen)
            && MessageBoxes().Show(OwnerWidget(Owner()),
                                   QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                       .arg(QFileInfo(chosen).fileName()),
                                   Title, MessageBoxFlags::YesNo | MessageBoxFlags::IconWarning | MessageBoxFlags::DefaultButton2)
                != MessageBoxResult::Yes)
            return false;
    }
    FileName = chosen;
    return true;
}

TOpenDialog::TOpenDialog(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

bool TOpenDialog::Execute()
{
    QWidget* owner = OwnerWidget(Owner());
    const QString filter = QtFileFilter(Filter);
    if (AllowMultiSelect) {
        // With multiple selection the dialog opens with no start name, and FilterIndex is neither
        // read nor updated.
        const auto files = Dialogs().OpenFileNames(owner, Title, filter);
        if (!files || files->isEmpty())
            return false;
        Files = *files;
    } else {
        const auto file = Dialogs().FilteredFileName(owner, false, Title, FileName, filter, FilterIndex);
        if (!file)
            return false;
        Files = QStringList{*file};
    }
    // Files holds at least one name on both paths here, so first() always has an element.
    FileName = Files.first();
    return true;
}

TColorDialog::TColorDialog(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

bool TColorDialog::Execute()
{
    const auto chosen = Dialogs().ChooseColor(OwnerWidget(Owner()), Color);
    if (!chosen)
        return false;
    Color = *chosen;
    return true;
}
