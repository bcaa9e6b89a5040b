#pragma once

namespace platform {

// Installs every rule of the program for keys and input, each in its place (InputRulePlaces.h
// gives the order), once, after the application object exists; calling it again changes nothing. A
// test may install only the rules it is about, each with its own install function
// (installQuestionKeys, ...); it takes the same place. The leave check takes its place when the first
// control is watched.
void installInputRules();

} // namespace platform
