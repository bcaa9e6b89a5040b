#pragma once

#include <QString>

#include <optional>

namespace platform {

// A numbered slot of a lock file, held by one owner until it lets go or its process ends: the
// system drops the lock then, also when the process crashed. So other programs, on this computer or
// on another one that shares the folder, can tell whether the owner of a slot still runs. Each slot
// is one byte of the file, locked for writing; the file itself stays empty.
//
// The lock belongs to the open file, not to the process: two SlotLocks of one process hold two
// different slots, and each sees the other's slot held.
class SlotLock {
public:
    SlotLock() = default;
    ~SlotLock();
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;

    // Takes the first free slot, from 1 to `maxSlots`, of the file at `path` (made when missing),
    // letting go of any slot held before. Returns the slot, or 0 when the file cannot be opened or
    // locked, or every slot is taken.
    int acquire(const QString& path, int maxSlots = DefaultSlots);
    // Lets go of the slot; nothing when none is held.
    void release();

    int slot() const { return m_slot; }
    const QString& path() const { return m_path; }

    // Whether an owner holds `slot` of the file at `path`; an owner in this process counts. A file
    // that is not there has no slot held. Nothing is known (nullopt) when the file cannot be read.
    static std::optional<bool> isHeld(const QString& path, int slot);

    static constexpr int DefaultSlots = 4096;

private:
    int m_fd = -1;
    int m_slot = 0;
    QString m_path;
};

} // namespace platform
