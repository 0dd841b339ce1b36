#pragma once
// TLocalCDDB: the bridge to the local CDDB library, loaded by absolute path for one use and
// released when the bridge goes. It converts discs to and from the library's record, which it
// owns and resets before and after every call. GUI thread; one bridge a use.

#include "cddb/CddbTypes.h"
#include "cddb/LibCDInfo.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <QString>
#include <memory>
#include <span>

class TLocalCDDB {
public:
    // Raises Exception("Dll not found") when the library does not load and
    // Exception("Dll is invalid. Maybe a wrong version?") when an export is missing.
    explicit TLocalCDDB(const QString& libraryPath);
    ~TLocalCDDB();
    TLocalCDDB(const TLocalCDDB&) = delete;
    TLocalCDDB& operator=(const TLocalCDDB&) = delete;

    // The database folder, ending with "/".
    QString DatabaseFolder;

    // The disc into the library's record, and the record back into a disc.
    void ConvertInfoPtoCpp(const TCDInfo& info);
    TCDInfo ConvertInfoCpptoP() const;

    int WriteCDData(const TCDInfo& info);
    // Fills info only when the library has read the disc.
    int ReadCDData(TCDInfo& info);
    // The lines from the first up to the first empty one; fills info only when they parse.
    int ParseCDDBString(TCDInfo& info, std::span<const QString> lines);
    // The entry of info into lines from the first (at most their count); 4096, 8192 and then
    // 16384 bytes are offered.
    int CreateCDDBString(const TCDInfo& info, std::span<QString> lines);
    int FindMatches(const TCDInfo& info, TMatches& matches);
    int SetVersion(const QString& text, int size);

private:
    DynamicLibrary m_library;
    decltype(&::WriteCDData) m_writeCDData = nullptr;
    decltype(&::SetVersion) m_setVersion = nullptr;
    decltype(&::ReadCDData) m_readCDData = nullptr;
    decltype(&::CreateCDDBString) m_createCDDBString = nullptr;
    decltype(&::ParseCDDBString) m_parseCDDBString = nullptr;
    decltype(&::FindMatches) m_findMatches = nullptr;
    std::unique_ptr<LibCDInfoRecord> m_record;
    // Passed with every database call; always 0.
    int32_t m_option = 0;
};

// The version text given to the library.
inline constexpr char LocalCddbVersionText[] = "GrelvantCddb 1.1";
