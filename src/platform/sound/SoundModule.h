#pragma once

// The entry points of the sound module (libkvsound.so), which alone links the audio system. The
// program finds them by name when it loads the module.

namespace platform {
class SoundService;
}

extern "C" {
// A new player; the caller owns it. It refuses at once, through the hook, when the system has no
// sound device.
using KvSoundCreate = platform::SoundService* (*)();
// Whether the system offers a device to play sound on.
using KvSoundDeviceAvailable = bool (*)();
}

#define KV_SOUND_CREATE "kvsound_create"
#define KV_SOUND_DEVICE_AVAILABLE "kvsound_device_available"
