#pragma once

// The busy pointer for the life of the object, shown only where there is a screen to show it on.
// release() gives the normal pointer back early, for instance before a message box.
namespace platform {

class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer() { release(); }
    void release();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool m_shown;
};

} // namespace platform
