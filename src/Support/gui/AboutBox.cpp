#include "Support/gui/AboutBox.h"

#include "Support/core/ProgramInfo.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/MinModal.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QCoreApplication>
#include <QVBoxLayout>

QPointer<TFormAboutBox> FormAboutBox;

namespace {

template <class Control>
Control* Make(TForm* form, const char* name)
{
    auto* control = new Control(form);
    control->SetName(QString::fromLatin1(name));
    return control;
}

} // namespace

TFormAboutBox::TFormAboutBox() : TForm(nullptr)
{
    SetName(QStringLiteral("FormAboutBox"));
    SetCaption(QStringLiteral("Autore"));
    SetKeyPreview(true);
    Image1 = Make<TImage>(this, "Image1");
    Image1->SetPicture(GetPngImage(QStringLiteral("About")));
    Crediti = Make<TSecretPanel>(this, "Crediti");
    Crediti->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Crediti->setMinimumSize(320, 150);
    Crediti->SetActive(true);
    Label1 = Make<TLabel>(this, "Label1");
    Label1->SetCaption(QStringLiteral("Per eventuali segnalazioni scrivere a:"));
    MailLabel = Make<TURLLabel>(this, "MailLabel");
    MailLabel->SetURL(QStringLiteral("mailto:") + MakerMailAddress);
    MailLabel->SetCaption(MakerMailAddress);
    Label2 = Make<TLabel>(this, "Label2");
    Label2->SetCaption(QStringLiteral("Se si desidera fare una donazione, fare riferimento\n"
                                      "all'indirizzo web sotto riportato, cliccando sull'icona \n"
                                      "'Donate', in baso a sinistra nella pagina visualizzata."));
    UrlLabel = Make<TURLLabel>(this, "UrlLabel");
    UrlLabel->SetURL(MakerWebAddress);
    UrlLabel->SetCaption(MakerWebAddress);
    OKButton = Make<TButton>(this, "OKButton");
    OKButton->SetCaption(QStringLiteral("OK"));
    OKButton->ModalResult = mrOk;
    OKButton->setDefault(true);
    MinModal = Make<TMinModal>(this, "MinModal");

    auto* layout = new QVBoxLayout(this);
    for (QWidget* control : std::initializer_list<QWidget*>{Image1, Crediti, Label1, MailLabel, Label2, UrlLabel})
        layout->addWidget(control);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TFormAboutBox* TFormAboutBox::Create()
{
    Guarded([] { FormAboutBox = new TFormAboutBox; });
    return FormAboutBox;
}

void TFormAboutBox::FormShow(TObject*)
{
    ApplyLanguage(this, CurrentLanguage());
    TStrings& lines = Crediti->Lines();
    lines.Clear();
    lines.Add(ProgramInfo().ProgramName);
    lines.Add(Translate(QStringLiteral("Messages.Versione"), QStringLiteral("Versione")) + u' '
              + ProgramInfo().ProgramVersion);
    lines.Add(QString());
    lines.Add(Translate(QStringLiteral("Messages.UltimaModifica"), QStringLiteral("Ultima Modifica")));
    lines.Add(GetFileDateTimeText(QCoreApplication::applicationFilePath()));
    lines.Add(QString());
    lines.Add(Translate(QStringLiteral("Messages.SitoWeb"), QStringLiteral("Sito web")));
    lines.Add(MakerWebAddress);
    // The layout fixes the size only when activated; the final size is the one centred.
    adjustSize();
}

void TFormAboutBox::FormClose(TObject*, TCloseAction& Action)
{
    Action = caFree;
}
