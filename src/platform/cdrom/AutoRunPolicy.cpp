#include "platform/cdrom/AutoRunPolicy.h"

#include <memory>

namespace {

class NoAutoRunPolicy : public IAutoRunPolicyStore {
public:
    std::optional<quint32> ReadMask() override { return std::nullopt; }
    void WriteMask(quint32) override {}
};

} // namespace

SeamSlot<IAutoRunPolicyStore>& AutoRunPolicyStore()
{
    static SeamSlot<IAutoRunPolicyStore> slot(std::make_unique<NoAutoRunPolicy>());
    return slot;
}
