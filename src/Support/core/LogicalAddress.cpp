/*
 * Maps a code address to the loaded module that holds it. dladdr first confirms that some module
 * covers the address and gives its base. dl_iterate_phdr then walks every module's program headers
 * until FindSegment finds the PT_LOAD segment that contains the address. The results go into a
 * SegmentSearch shared through the callback's data pointer.
 */
#include "Support/core/LogicalAddress.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dlfcn.h>
#include <link.h>

namespace {

// Carries the address in and the module file, segment number and offset out; FindSegment fills the
// outputs only when it returns 1.
struct SegmentSearch {
    quintptr address = 0;
    QString moduleFile;
    int section = 0;
    quintptr offset = 0;
};

QString ModuleFile(const char* name)
{
    // The program itself has no name in the loader's list.
    if (name == nullptr || name[0] == '\0')
        return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFile::decodeName(name);
}

// Callback of dl_iterate_phdr: returning 1 stops the walk and becomes its result, while 0 goes on
// to the next module.
int FindSegment(dl_phdr_info* info, size_t, void* data)
{
    auto& search = *static_cast<SegmentSearch*>(data);
    int loadable = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        ++loadable;
        // The segment's start in memory is the module's load bias plus the header's address:
        // p_vaddr 0x1000 in a module loaded at 0x7f0000000000 starts at 0x7f0000001000.
        const quintptr start = info->dlpi_addr + header.p_vaddr;
        const quintptr size = std::max(header.p_filesz, header.p_memsz);
        // The subtraction is reached only when address >= start, so it cannot wrap.
        if (search.address >= start && search.address - start <= size) {
            search.moduleFile = ModuleFile(info->dlpi_name);
            // loadable counts the PT_LOAD headers seen so far in this module, so the first one is
            // 1.
            search.section = loadable;
            search.offset = search.address - start;
            return 1;
        }
    }
    return 0;
}

// The loader knows the module (dladdr); its program headers give the segment.
bool Locate(const void* address, SegmentSearch& search, const void*& moduleBase)
{
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return false;
    search.address = reinterpret_cast<quintptr>(address);
    // Zero means no segment holds the address, even though dladdr named a module.
    if (::dl_iterate_phdr(&FindSegment, &search) == 0)
        return false;
    // moduleBase is set only on success; on false the caller's variables stay as they were.
    moduleBase = info.dli_fbase;
    return true;
}

} // namespace

bool GetModuleOfAddress(const void* address, QString& moduleFile, const void*& moduleBase)
{
    SegmentSearch search;
    if (!Locate(address, search, moduleBase))
        return false;
    moduleFile = search.moduleFile;
    return true;
}

bool GetLogicalAddress(const void* address, QString& moduleFile, int& section, quintptr& offset)
{
    SegmentSearch search;
    const void* base = nullptr;
    if (!Locate(address, search, base))
        return false;
    moduleFile = search.moduleFile;
    section = search.section;
    offset = search.offset;
    return true;
}
