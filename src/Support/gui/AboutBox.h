#pragma once
// The program's about box: its picture, credits (name, version, date of the executable, web
// page), the address to write to and the web page as links. Created by Create, shown modally
// by the caller, freed when closed. GUI thread only.

#include "vcl/widgets/Forms.h"

#include <QPointer>

class TButton;
class TImage;
class TLabel;
class TMinModal;
class TSecretPanel;
class TURLLabel;

class TFormAboutBox : public TForm {
    Q_OBJECT
public:
    TFormAboutBox();

    // Creates the box into FormAboutBox and returns it; null, after the exception display,
    // when that fails.
    static TFormAboutBox* Create();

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
};

extern QPointer<TFormAboutBox> FormAboutBox;

// Where the programs' makers are found: the web page and the address for reports.
inline const QString MakerWebAddress = QStringLiteral("https://grelvant.example.org/sorvell/");
inline const QString MakerMailAddress = QStringLiteral("sorvell@grelvant.example.org");
