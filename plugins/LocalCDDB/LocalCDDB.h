/* The interface of LocalCDDB.so, the local CDDB database: the disc record the library works on
   and its six exports, C calling convention, 32-bit results. Texts are zero-terminated UTF-8 in
   buffers of LIBCDINFO_TEXT_SIZE bytes that the caller owns. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LIBCDINFO_TEXT_SIZE 512
#define LIBCDINFO_TRACKS 100
#define LIBCDINFO_MATCHES 100
#define LIBCDINFO_MATCH_SIZE 32

typedef struct __attribute__((packed)) TLibTocEntry {
    uint8_t Minute;
    uint8_t Second;
    uint8_t Frame;
    uint8_t Reserved;
    int32_t IsAudio; /* -1 audio, 0 data */
} TLibTocEntry;

/* The 812-byte table of contents. */
typedef struct __attribute__((packed)) TLibCdToc {
    uint8_t NumTracks;
    uint8_t Padding[3];
    TLibTocEntry LeadOut;
    TLibTocEntry Tracks[LIBCDINFO_TRACKS];
} TLibCdToc;

typedef struct TLibCDInfo {
    char* DiscId;
    char* Artist;
    char* Title;
    char* Year;
    char* Genre;
    char* ExtD;
    char* TTitle[LIBCDINFO_TRACKS];
    char* ExtT[LIBCDINFO_TRACKS];
    char* Category;
    int32_t Revision;
    TLibCdToc TOC;
} TLibCDInfo;

/* The version text goes into the entries the library writes. */
int32_t SetVersion(const char* version, int32_t size);
/* Stores the disc as <folder>/<Category>/<DiscId>: 0 stored, -1 invalid arguments, -2 folder
   not created, -3 file not created, -4 write failed. */
int32_t WriteCDData(TLibCDInfo* info, const char* folder, int32_t option);
/* Fills the disc of that id (looked for in every category folder): 0 read, -1 invalid
   arguments, -2 not found, -3 read failed, -4 corrupt. */
int32_t ReadCDData(TLibCDInfo* info, const char* folder, const char* discId, int32_t option);
/* Fills the disc from entry lines joined by CR LF: 0, or -4 for a corrupt entry. */
int32_t ParseCDDBString(TLibCDInfo* info, const char* entry);
/* Writes the entry of the disc into the buffer: 0, or -1 when it does not fit. */
int32_t CreateCDDBString(TLibCDInfo* info, char* buffer, int32_t size);
/* "<category> <disc id>" of each stored disc with the record's DiscId, one a buffer of
   LIBCDINFO_MATCH_SIZE bytes: 0 found, -1 none. */
int32_t FindMatches(TLibCDInfo* info, const char* folder, int32_t option, char* matches[LIBCDINFO_MATCHES]);

#ifdef __cplusplus
}
static_assert(sizeof(TLibCdToc) == 812, "the TOC block is 812 bytes");
#else
_Static_assert(sizeof(TLibCdToc) == 812, "the TOC block is 812 bytes");
#endif
