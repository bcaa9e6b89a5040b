#pragma once

class forMDIMain;

// Starts the program in `main`: its start-up (the database put in place, the log-in) runs as soon as
// the application's event loop runs, as every later window of the program does, and the event loop
// ends when nobody logged in. Called before QApplication::exec().
//
// A window the program shows before any event loop runs would leave the keys typed after it held
// for good: what was typed as a window went is held until the event loop the window waited in has
// ended (KeysInOrder.h), and with no event loop below it that end never shows.
void StartProgram(forMDIMain& main);
