; The ripper's settings: sections are the pages of the settings dialog, keys its rows.
; Captions and hints are the "Config." texts of the language files.
[RipAndEncode]
ConfermaListaFile=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
SegnalaAlTermine=FieldType=BOOL,DefaultValue=FALSE,FieldWidth=0
EspelliAlTermine=FieldType=BOOL,DefaultValue=FALSE,FieldWidth=0
SegnalaAdOgniTraccia=FieldType=BOOL,DefaultValue=FALSE,FieldWidth=0

[OpzioniInternazionali]
Lingua=FieldType=FIXEDCHOICE,DefaultValue=English,FieldWidth=160

[Interfaccia]
MostraHint=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
MinimizzaTray=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0

[CDDB]
ServerAddr=FieldType=STRING,DefaultValue=gnudb.gnudb.org,FieldWidth=220
ServerAdditionalAddr=FieldType=STRING,DefaultValue=/~cddb/cddb.cgi,FieldWidth=220
ServerTypeHttp=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
ServerPort=FieldType=STRING,DefaultValue=80,FieldWidth=60
EmailUser=FieldType=STRING,DefaultValue=anonymous@localhost,FieldWidth=220

[Events]
LetturaTitoliInserimento=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
LetturaTracceInserimento=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
CancellaTracceEject=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0

[CdDriver]
OverlapBlocchi=FieldType=INTEGER,DefaultValue=1,FieldWidth=60
FinestraConfronto=FieldType=INTEGER,DefaultValue=256,FieldWidth=60
LetturaSettori=FieldType=INTEGER,DefaultValue=13,FieldWidth=60
AbilitaCorrezione=FieldType=BOOL,DefaultValue=FALSE,FieldWidth=0
