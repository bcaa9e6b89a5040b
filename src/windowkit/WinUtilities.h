#pragma once

#include <QString>

class QComboBox;
class QWidget;

// Opening and printing documents through the desktop, and two window settings.

// The text of a shell result of 32 or below ("File not found", ...; "Unknown error" for others).
QString ShellResultText(int result);
// Opens (print false) or prints (print true) a document with its default program, showing the busy
// pointer meanwhile. Returns the shell's result (above 32); a failure raises ProgramError (9999)
// whose description is the reason, and leaves the normal pointer.
int ShellOpenDocument(const QString& documentPath, bool print);
// Opens (print false) or prints (print true) a document for the user. A failure is told in one
// information box that names the file and says what is missing: the file, its folder, a program for
// its kind, or the right to read it; a folder is opened, never printed. True when the document was
// handed to its program. `title` captions the box.
bool OpenDocumentForUser(const QString& documentPath, bool print, const QString& title);
// The words of that box: why `documentPath` could not be opened or printed, given the shell's result
// (32 or below, or NoShellResult when the shell was not asked). "" when nothing stands in the way.
inline constexpr int NoShellResult = -1;
QString DocumentProblemText(const QString& documentPath, bool print, int shellResult = NoShellResult);
// Sets the least width of a combo box's drop-down list in pixels; 0 takes the box's own width in
// twips (platform/ui/Twips.h) divided by 10: one and a half times its width with the font the
// measures were laid out for. True when it was set.
bool SetComboDropWidth(QComboBox* box, int width);
// Keeps a window above the ordinary windows (onTop) or puts it back among them, without moving or
// sizing it.
void SetTopMost(QWidget* window, bool onTop);
