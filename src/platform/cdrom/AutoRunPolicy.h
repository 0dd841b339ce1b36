#pragma once
// The system's per-user mask of drive types for which disc AutoRun is off. Linux has no such
// value: the real store holds none, so it reads as "allowed" and writes nothing. Tests install
// a store that holds a mask.

#include "vcl/core/Seam.h"

#include <QtGlobal>
#include <optional>

class IAutoRunPolicyStore {
public:
    virtual ~IAutoRunPolicyStore() = default;
    // Empty when the value does not exist.
    virtual std::optional<quint32> ReadMask() = 0;
    // Only called for a value that exists.
    virtual void WriteMask(quint32 mask) = 0;
};

SeamSlot<IAutoRunPolicyStore>& AutoRunPolicyStore();
