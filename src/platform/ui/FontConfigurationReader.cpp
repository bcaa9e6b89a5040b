/*
 * Loads fontconfig's process-wide default configuration on a thread.
 */
#include "FontConfigurationReader.h"

#include <fontconfig/fontconfig.h>

namespace platform {

FontConfigurationReader::FontConfigurationReader() : m_worker([] { FcInit(); }) {}

FontConfigurationReader::~FontConfigurationReader() {
    // Destroying a thread still joinable would call std::terminate.
    m_worker.join();
}

} // namespace platform
