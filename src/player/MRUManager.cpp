/*
 * Keeps the recent names in memory and mirrors them to the store under the keys "MRUItem0" to
 * "MRUItem9". Load fills the list from the store; Add moves a name to the front and writes all ten
 * keys back. With no store set, Load leaves the list empty and Add works in memory only.
 */
#include "player/MRUManager.h"

#include "Support/core/Configurazione.h"

namespace {

QString ItemKey(int index)
{
    return QStringLiteral("MRUItem%1").arg(index);
}

} // namespace

void TMRUManager::SetStore(TConfigurazione* store, const QString& section)
{
    m_store = store;
    m_section = section;
}

void TMRUManager::Load()
{
    m_names.clear();
    if (!m_store)
        return;
    for (int i = 0; i < Capacity; ++i) {
        const QString name = m_store->ReadString(m_section, ItemKey(i), QString());
        if (!name.isEmpty())
            m_names.append(name);
    }
}

void TMRUManager::Add(const QString& name)
{
    // Removing every copy first keeps each name once: adding "b" to ["a","b","c"] gives
    // ["b","a","c"].
    m_names.removeAll(name);
    m_names.prepend(name);
    while (m_names.size() > Capacity)
        m_names.removeLast();
    Save();
}

void TMRUManager::Save() const
{
    if (!m_store)
        return;
    // Every key is written, so a key past the list's end gets the empty value from value(i) and
    // drops an older name.
    for (int i = 0; i < Capacity; ++i)
        m_store->WriteString(m_section, ItemKey(i), m_names.value(i));
}
