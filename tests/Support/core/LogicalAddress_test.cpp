// Where a code address lies: judged against the program headers of the module's file on disk
// and the kernel's map of the process.

#include "Support/core/LogicalAddress.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <elf.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Kept out of line so that it has a real address in the program's code.
[[gnu::noinline]] int PlacedFunction(int value)
{
    return value * 3 + 1;
}

// The file offset of a loadable segment as the module's file states it.
quint64 SegmentFileOffset(const QString& module, int section)
{
    QFile file(module);
    if (!file.open(QIODevice::ReadOnly))
        return ~0ull;
    const QByteArray bytes = file.readAll();
    // Reads the file as a 64-bit ELF. Loadable segments are counted from 1 in program-header
    // order, and ~0 comes back when the file can't be opened or has fewer loadable segments.
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.constData());
    int loadable = 0;
    for (int i = 0; i < header->e_phnum; ++i) {
        const auto* segment =
            reinterpret_cast<const Elf64_Phdr*>(bytes.constData() + header->e_phoff + i * header->e_phentsize);
        if (segment->p_type == PT_LOAD && ++loadable == section)
            return segment->p_offset;
    }
    return ~0ull;
}

struct Mapping {
    QString file;
    quint64 fileOffset = 0; // of the address within the file
    bool executable = false;
};

// The kernel's view: the mapping that holds address.
Mapping MappingOf(const void* address)
{
    // Each line reads "start-end perms offset device inode path". Lines with no path have only
    // five fields and are skipped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto value = reinterpret_cast<quint64>(address);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6)
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const quint64 start = range[0].toULongLong(nullptr, 16);
        const quint64 end = range[1].toULongLong(nullptr, 16);
        // The end of a range is exclusive. An address 0x1000 past a mapping's start, with file
        // offset 0x2000, lies at file offset 0x3000.
        if (value >= start && value < end)
            return {QString::fromLocal8Bit(fields[5]), fields[2].toULongLong(nullptr, 16) + (value - start),
                    fields[1].contains('x')};
    }
    return {};
}

TEST(GetLogicalAddress, PlacesCodeOfTheProgramInItsExecutableSegment)
{
    const auto* address = reinterpret_cast<const void*>(&PlacedFunction);
    QString module;
    int section = 0;
    quintptr offset = 0;
    ASSERT_TRUE(GetLogicalAddress(address, module, section, offset));
    const Mapping mapping = MappingOf(address);
    // The module is the resolved path of the running program's file, and the section and offset
    // must land on the same file byte that the kernel's map gives.
    EXPECT_EQ(module, QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_EQ(module, mapping.file);
    EXPECT_TRUE(mapping.executable);
    EXPECT_GE(section, 1);
    EXPECT_EQ(SegmentFileOffset(module, section) + offset, mapping.fileOffset);

    const void* base = nullptr;
    QString sameModule;
    ASSERT_TRUE(GetModuleOfAddress(address, sameModule, base));
    EXPECT_EQ(sameModule, module);
    // GetModuleOfAddress finds the same module, with its base below the function.
    EXPECT_LT(base, address);
}

TEST(GetLogicalAddress, PlacesCodeOfASharedLibrary)
{
    // A function of the Qt core library, so the address lies in a shared library and not in the
    // program.
    const auto* address = reinterpret_cast<const void*>(&qt_error_string);
    QString module;
    int section = 0;
    quintptr offset = 0;
    ASSERT_TRUE(GetLogicalAddress(address, module, section, offset));
    EXPECT_TRUE(QFileInfo(module).fileName().startsWith(QStringLiteral("libQt6Core.so"))) << module.toStdString();
    EXPECT_EQ(SegmentFileOffset(MappingOf(address).file, section) + offset, MappingOf(address).fileOffset);
}

TEST(GetLogicalAddress, DoesNotPlaceNullOrDataOutsideEveryModule)
{
    const auto onHeap = std::make_unique<std::array<char, 4096>>();
    // Neither a null address nor a heap block lies in any module's mapped code. On failure the
    // output module is left as it was.
    for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(onHeap.get())}) {
        QString module = QStringLiteral("untouched");
        int section = 0;
        quintptr offset = 0;
        EXPECT_FALSE(GetLogicalAddress(address, module, section, offset));
        EXPECT_EQ(module, QStringLiteral("untouched"));
    }
}

} // namespace
