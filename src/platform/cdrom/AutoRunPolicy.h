#pragma once
// The system's per-user mask of drive types for which disc AutoRun is off. Linux has no such
// value: where the desktop has its media-handling settings, their "autorun-never" stands for
// the CD drives' bit; elsewhere the real store holds none, so it reads as "allowed" and writes
// nothing. Tests install a store that holds a mask.

#include "vcl/core/Seam.h"

#include <QtGlobal>
#include <memory>
#include <optional>

// The bit of the mask that turns AutoRun off for CD drives.
inline constexpr quint32 AutoRunMaskCdRom = 0x20;

class IAutoRunPolicyStore {
public:
    virtual ~IAutoRunPolicyStore() = default;
    // Empty when the value does not exist.
    virtual std::optional<quint32> ReadMask() = 0;
    // Only called for a value that exists.
    virtual void WriteMask(quint32 mask) = 0;
};

SeamSlot<IAutoRunPolicyStore>& AutoRunPolicyStore();

// The desktop's media-handling settings (GSettings) as a store; null where the desktop has
// none. Reads and writes reach the settings' back end at once.
std::unique_ptr<IAutoRunPolicyStore> MediaHandlingAutoRunStore();
