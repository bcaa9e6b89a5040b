#pragma once

#include <thread>

namespace platform {

// Reads the system's font configuration (many small files) on a worker, from its making until it
// ends, so that a program's first window with text does not wait for it: made before the
// application connects to the display, which takes as long. The window system's fonts use the
// configuration it read. Its end waits for the worker.
class FontConfigurationReader {
public:
    FontConfigurationReader();
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

private:
    std::thread m_worker;
};

} // namespace platform
