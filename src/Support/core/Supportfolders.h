#pragma once
// The folders every file location of the programs rests on: the program folder, the per-user
// and all-users application-data folders, and the runtime folder. Folder results end with
// "/". The overrides let tests (and nothing else) put these folders elsewhere. Any thread
// may call these; set the overrides before other threads use the folders.

#include <QString>

// Where the framework's folders lie instead of their usual places. An empty text keeps the
// usual place. Designated initializers may leave fields out.
struct FolderOverrides {
    QString appDir{};            // the program folder; usually the executable's folder
    QString programName{};       // names the program's application-data folders; usually the executable's name
    QString commonAppDataRoot{}; // the all-users root; usually /var/lib
    QString runtimeDir{};        // the single-instance lock and socket; usually $XDG_RUNTIME_DIR
    // Not folders, but set the same way: the player's audio and video outputs ("null" in
    // tests); empty lets the back end choose.
    QString audioOutput{};
    QString videoOutput{};
};

FolderOverrides GetFolderOverrides();
void SetFolderOverrides(const FolderOverrides& overrides);

// Sets overrides for one scope and puts the previous ones back at its end.
class ScopedFolderOverrides {
public:
    explicit ScopedFolderOverrides(const FolderOverrides& overrides);
    ~ScopedFolderOverrides();
    ScopedFolderOverrides(const ScopedFolderOverrides&) = delete;
    ScopedFolderOverrides& operator=(const ScopedFolderOverrides&) = delete;

private:
    FolderOverrides m_previous;
};

// The shell folder identifiers the programs ask for.
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_COMMON_APPDATA = 35;

// A special folder. Path has no trailing "/"; it is empty for a folder this system does not
// know. Name stays empty and there are no shell icons, so both indexes are 0.
struct StructSysPathInfo {
    QString Path;
    QString Name;
    int IconIndex = 0;
    int OpenIconIndex = 0;
};

StructSysPathInfo GetSysPathInfo(int csidl);

// The executable's file name without extension ("Kestrun", "Pollwick"), unless overridden.
QString GetProgramName();

// The program folder; creates nothing.
QString GetAppDir();
// The functions below create the folder (with its parents) when it is missing. A failure to
// create it is not reported: the first file operation in it fails in its own way.
QString GetAppSubDir(const QString& name);
// $XDG_DATA_HOME, else ~/.local/share; creates nothing.
QString GetUserAppDataRoot();
QString GetUserAppDataDir();
QString GetUserAppDataSubDir(const QString& name);
// /var/lib; creates nothing.
QString GetCommonAppDataRoot();
QString GetCommonAppDataDir();
// $XDG_RUNTIME_DIR, else Qt's runtime location (owner-only); creates nothing.
QString GetRuntimeDir();

// Creates path with its missing parents; false when it does not exist as a folder afterwards.
bool ForceDirectories(const QString& path);
// folder + name + "/", created with its parents when missing; a separator is added when
// folder lacks one.
QString ForceSubDirectory(const QString& folder, const QString& name);
