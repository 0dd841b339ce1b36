#pragma once
// The program's about box: its picture, credits, the address to write to and the web page as
// links. The ripper's credits carry its name, version, the date of the executable and its web
// page; the player gives its own design. Created by Create, shown modally by the caller, freed
// when closed. GUI thread only.

#include "vcl/widgets/Forms.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class TButton;
class TImage;
class TLabel;
class TMinModal;
class TSecretPanel;
class TURLLabel;

// What differs between the programs' boxes.
struct TAboutBoxDesign {
    // The names of the label above the mail link, of the mail link and of the donation label.
    QString ReportLabelName;
    QString MailLinkName;
    QString DonationLabelName;
    QString MailAddress;
    QString WebAddress;
    QString DonationText;
    // Applies the language and gives the credits' lines, when the box is shown.
    std::function<QStringList(class TFormAboutBox&)> Credits;
};

// The ripper's box.
TAboutBoxDesign RipperAboutBox();

class TFormAboutBox : public TForm {
    Q_OBJECT
public:
    explicit TFormAboutBox(const TAboutBoxDesign& design = RipperAboutBox());

    // Creates the box into FormAboutBox and returns it; null, after the exception display,
    // when that fails.
    static TFormAboutBox* Create(const TAboutBoxDesign& design = RipperAboutBox());

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TImage* Image1;
    TSecretPanel* Crediti;
    TLabel* Label1;
    TURLLabel* MailLabel;
    TLabel* Label2;
    TURLLabel* UrlLabel;
    TButton* OKButton;
    TMinModal* MinModal;

private:
    std::function<QStringList(TFormAboutBox&)> m_credits;
};

extern QPointer<TFormAboutBox> FormAboutBox;

// Where the ripper's makers are found: the web page and the address for reports.
inline const QString MakerWebAddress = QStringLiteral("https://grelvant.example.org/sorvell/");
inline const QString MakerMailAddress = QStringLiteral("sorvell@grelvant.example.org");
