/*
 * Builds the about box in code from a TAboutBoxDesign, which supplies some control names, the
 * addresses, the donation text and a credits function. The constructor makes the controls as
 * children of the form and stacks them in a fixed-size vertical layout; FormShow fills the credits
 * panel from the function at each show, and FormClose has the form freed. Create makes the form
 * and hands it out through the global pointer.
 */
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

// A QPointer, so it turns null once the form freed at its close is destroyed.
QPointer<TFormAboutBox> FormAboutBox;

namespace {

template <class Control>
Control* Make(TForm* form, const QString& name)
{
    // Owned by the form and destroyed with it; the name is what language lines and lookups key on.
    auto* control = new Control(form);
    control->SetName(name);
    return control;
}

QStringList RipperCredits(TFormAboutBox& box)
{
    // The box's component texts follow the current language anew at each show, before the credits
    // are translated.
    ApplyLanguage(&box, CurrentLanguage());
    return {ProgramInfo().ProgramName,
            Translate(QStringLiteral("Messages.Versione"), QStringLiteral("Versione")) + u' ' + ProgramInfo().ProgramVersion,
            QString(),
            Translate(QStringLiteral("Messages.UltimaModifica"), QStringLiteral("Ultima Modifica")),
            GetFileDateTimeText(QCoreApplication::applicationFilePath()),
            QString(),
            Translate(QStringLiteral("Messages.SitoWeb"), QStringLiteral("Sito web")),
            MakerWebAddress};
}

} // namespace

TAboutBoxDesign RipperAboutBox()
{
    // These names make the language keys, e.g. "FormAboutBox.Label1.Caption" for the report label.
    return {.ReportLabelName = QStringLiteral("Label1"),
            .MailLinkName = QStringLiteral("MailLabel"),
            .DonationLabelName = QStringLiteral("Label2"),
            .MailAddress = MakerMailAddress,
            .WebAddress = MakerWebAddress,
            .DonationText = QStringLiteral("Se si desidera fare una donazione, fare riferimento\n"
                                           "all'indirizzo web sotto riportato, cliccando sull'icona \n"
                                           "'Donate', in baso a sinistra nella pagina visualizzata."),
            .Credits = RipperCredits};
}

// The credits function is kept and called at every show, not once here.
TFormAboutBox::TFormAboutBox(const TAboutBoxDesign& design) : TForm(nullptr), m_credits(design.Credits)
{
    SetName(QStringLiteral("FormAboutBox"));
    SetCaption(QStringLiteral("Autore"));
    SetKeyPreview(true);
    Image1 = Make<TImage>(this, QStringLiteral("Image1"));
    Image1->SetPicture(GetPngImage(QStringLiteral("About")));
    Crediti = Make<TSecretPanel>(this, QStringLiteral("Crediti"));
    Crediti->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Crediti->setMinimumSize(320, 150);
    Crediti->SetActive(true);
    Label1 = Make<TLabel>(this, design.ReportLabelName);
    Label1->SetCaption(QStringLiteral("Per eventuali segnalazioni scrivere a:"));
    MailLabel = Make<TURLLabel>(this, design.MailLinkName);
    MailLabel->SetURL(QStringLiteral("mailto:") + design.MailAddress);
    MailLabel->SetCaption(design.MailAddress);
    Label2 = Make<TLabel>(this, design.DonationLabelName);
    Label2->SetCaption(design.DonationText);
    UrlLabel = Make<TURLLabel>(this, QStringLiteral("UrlLabel"));
    UrlLabel->SetURL(design.WebAddress);
    UrlLabel->SetCaption(design.WebAddress);
    OKButton = Make<TButton>(this, QStringLiteral("OKButton"));
    OKButton->SetCaption(QStringLiteral("OK"));
    OKButton->ModalResult = mrOk;
    OKButton->setDefault(true);
    MinModal = Make<TMinModal>(this, QStringLiteral("MinModal"));

    auto* layout = new QVBoxLayout(this);
    for (QWidget* control : std::initializer_list<QWidget*>{Image1, Crediti, Label1, MailLabel, Label2, UrlLabel})
        layout->addWidget(control);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // The form takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TFormAboutBox* TFormAboutBox::Create(const TAboutBoxDesign& design)
{
    // Returns whatever FormAboutBox holds once the guarded construction ends.
    Guarded([&design] { FormAboutBox = new TFormAboutBox(design); });
    return FormAboutBox;
}

void TFormAboutBox::FormShow(TObject*)
{
    TStrings& lines = Crediti->Lines();
    const QStringList credits = m_credits(*this);
    // Cleared first so that showing the box again does not repeat the credits.
    lines.Clear();
    lines.AddStrings(credits);
    // The layout fixes the size only when activated; the final size is the one centred.
    adjustSize();
}

void TFormAboutBox::FormClose(TObject*, TCloseAction& Action)
{
    // The form is freed at its close, so each showing needs a new Create.
    Action = caFree;
}
