; The player's settings and their defaults.
[General]
Hints=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
HideOnVideo=FieldType=BOOL,DefaultValue=FALSE,FieldWidth=0
TrayCommands=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
Repeat=FieldType=BOOL,DefaultValue=TRUE,FieldWidth=0
Shuffle=FieldType=BOOL,DefaultValue=FALSE,FieldWidth=0
Language=FieldType=STRING,DefaultValue=English,FieldWidth=160
Player=FieldType=STRING,DefaultValue=Default,FieldWidth=160
